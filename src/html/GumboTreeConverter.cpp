/*
 * Copies a Gumbo parse tree into a pugixml document. AppendGumboChildren walks the Gumbo nodes
 * depth first with an explicit stack, so deep nesting does not deepen the call stack. It appends
 * each node through AppendNode, which turns elements, text, white space, CDATA and comments into
 * pugixml nodes, converting Gumbo's UTF-8 strings to wide strings. Element and attribute names are
 * rebuilt from Gumbo's tag and namespace data, and a document's doctype is written first. A failed
 * pugixml allocation stops the walk with OutOfMemory.
 */
#include "html/GumboTreeConverter.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        std::wstring ElementName(const GumboElement& element)
        {
            std::string name;
            // A known tag takes Gumbo's normalized name. An unknown one has its name cut out of
            // the original tag text, and its ASCII letters are lowered byte by byte.
            if (element.tag != GUMBO_TAG_UNKNOWN)
            {
                name = gumbo_normalized_tagname(element.tag);
            }
            else
            {
                GumboStringPiece original = element.original_tag;
                gumbo_tag_from_original_text(&original);
                name.assign(original.data, original.length);
                for (auto& c : name)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
            }
            // For SVG, Gumbo's adjustment restores mixed-case names such as foreignObject; a null
            // result leaves the name as it was.
            if (element.tag_namespace == GUMBO_NAMESPACE_SVG)
            {
                const GumboStringPiece piece{name.data(), name.size()};
                if (const char* adjusted = gumbo_normalize_svg_tagname(&piece))
                    name = adjusted;
            }
            // Only names that are neither unknown nor SVG are lowered again here, so SVG case
            // adjustments survive.
            return element.tag == GUMBO_TAG_UNKNOWN || element.tag_namespace == GUMBO_NAMESPACE_SVG
                       ? FromUtf8(name)
                       : ToAsciiLower(FromUtf8(name));
        }

        std::wstring AttributeName(const GumboAttribute& attribute)
        {
            std::wstring name = FromUtf8(attribute.name);
            const wchar_t* prefix = nullptr;
            // Foreign attributes get their namespace prefix back, as in xlink:href. A bare xmlns
            // attribute stays unprefixed, and a name that already holds a colon is left alone.
            switch (attribute.attr_namespace)
            {
            case GUMBO_ATTR_NAMESPACE_XLINK: prefix = L"xlink:"; break;
            case GUMBO_ATTR_NAMESPACE_XML: prefix = L"xml:"; break;
            case GUMBO_ATTR_NAMESPACE_XMLNS: prefix = name == L"xmlns" ? nullptr : L"xmlns:"; break;
            default: break;
            }
            if (prefix != nullptr && name.find(L':') == std::wstring::npos)
                name.insert(0, prefix);
            return name;
        }

        Result<void> AppendDoctype(const GumboDocument& document, pugi::xml_node target)
        {
            // Example: the name html with only a system id "x.dtd" gives html SYSTEM "x.dtd"; a
            // system id that follows a public one gets no keyword of its own. A null id counts as
            // absent.
            std::wstring value = FromUtf8(document.name);
            const std::string_view publicId = document.public_identifier ? document.public_identifier : "";
            const std::string_view systemId = document.system_identifier ? document.system_identifier : "";
            if (!publicId.empty())
            {
                value += L" PUBLIC \"" + FromUtf8(publicId) + L"\"";
                if (!systemId.empty())
                    value += L" \"" + FromUtf8(systemId) + L"\"";
            }
            else if (!systemId.empty())
            {
                value += L" SYSTEM \"" + FromUtf8(systemId) + L"\"";
            }
            if (!target.append_child(pugi::node_doctype).set_value(value.c_str()))
                return Error::OutOfMemory();
            return Success();
        }

        // Text, comments and other leaf nodes have no children vector, so the walk never descends
        // into them.
        const GumboVector* ChildrenOf(const GumboNode& node)
        {
            switch (node.type)
            {
            case GUMBO_NODE_DOCUMENT: return &node.v.document.children;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: return &node.v.element.children;
            default: return nullptr;
            }
        }

        // Appends one node; for an element, returns the new element so its
        // children can follow. pugixml reports a failed allocation by a null
        // node or a false result, which becomes OutOfMemory here.
        Result<pugi::xml_node> AppendNode(const GumboNode& node, pugi::xml_node target)
        {
            // Only an element or template yields a non-null node; every other case returns a null
            // node, so the caller pushes no frame. Node types not handled here are dropped.
            switch (node.type)
            {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
            {
                const GumboElement& element = node.v.element;
                pugi::xml_node created = target.append_child(ElementName(element).c_str());
                if (!created)
                    return Error::OutOfMemory();
                for (unsigned i = 0; i < element.attributes.length; ++i)
                {
                    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
                    if (!created.append_attribute(AttributeName(*attribute).c_str())
                             .set_value(FromUtf8(attribute->value).c_str()))
                        return Error::OutOfMemory();
                }
                return created;
            }
            // White space and CDATA become ordinary text nodes.
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                if (!target.append_child(pugi::node_pcdata).set_value(FromUtf8(node.v.text.text).c_str()))
                    return Error::OutOfMemory();
                return pugi::xml_node();
            case GUMBO_NODE_COMMENT:
                if (!target.append_child(pugi::node_comment).set_value(FromUtf8(node.v.text.text).c_str()))
                    return Error::OutOfMemory();
                return pugi::xml_node();
            default:
                return pugi::xml_node();
            }
        }
    }

    Result<void> AppendGumboChildren(const GumboNode& gumboParent, pugi::xml_node target)
    {
        // The doctype is written only when the parent is the document itself, ahead of its
        // children.
        if (gumboParent.type == GUMBO_NODE_DOCUMENT && gumboParent.v.document.has_doctype)
            if (Result<void> appended = AppendDoctype(gumboParent.v.document, target); !appended)
                return appended;

        // One level of the walk: the Gumbo children still to copy, the index of the next one, and
        // the pugixml node they go under.
        struct Frame
        {
            const GumboVector* children;
            unsigned next;
            pugi::xml_node target;
        };
        std::vector<Frame> stack;
        if (const GumboVector* children = ChildrenOf(gumboParent))
            stack.push_back({children, 0, target});
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            // A finished level is popped and its parent resumes after the child it came from, so
            // children keep document order.
            if (frame.next >= frame.children->length)
            {
                stack.pop_back();
                continue;
            }
            // next is advanced before any push, so the parent later resumes past this child.
            const auto* child = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
            Result<pugi::xml_node> appended = AppendNode(*child, frame.target);
            // On failure, the nodes already appended stay in target.
            if (!appended)
                return std::move(appended).error();
            // An element without children gets no frame.
            if (const pugi::xml_node created = *appended)
                if (const GumboVector* grandChildren = ChildrenOf(*child); grandChildren && grandChildren->length > 0)
                    stack.push_back({grandChildren, 0, created}); // invalidates frame; loop re-reads back()
        }
        return Success();
    }
}
