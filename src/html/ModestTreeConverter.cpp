#include "html/ModestTreeConverter.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "html/ModestParser.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        std::wstring ElementName(myhtml_tree_node_t* node)
        {
            std::size_t length = 0;
            const char* name = myhtml_tag_name_by_id(node->tree, myhtml_node_tag_id(node), &length);
            std::wstring wide = FromUtf8(name != nullptr ? std::string_view(name, length) : std::string_view());
            // The tag table holds SVG's case-adjusted names (foreignObject);
            // elsewhere names are lower case.
            return myhtml_node_namespace(node) == MyHTML_NAMESPACE_SVG ? wide : ToAsciiLower(wide);
        }

        std::wstring AttributeName(myhtml_tree_attr_t* attribute)
        {
            std::size_t length = 0;
            const char* key = myhtml_attribute_key(attribute, &length);
            std::wstring name = FromUtf8(key != nullptr ? std::string_view(key, length) : std::string_view());
            const wchar_t* prefix = nullptr;
            switch (myhtml_attribute_namespace(attribute))
            {
            case MyHTML_NAMESPACE_XLINK: prefix = L"xlink:"; break;
            case MyHTML_NAMESPACE_XML: prefix = L"xml:"; break;
            case MyHTML_NAMESPACE_XMLNS: prefix = name == L"xmlns" ? nullptr : L"xmlns:"; break;
            default: break;
            }
            if (prefix != nullptr && name.find(L':') == std::wstring::npos)
                name.insert(0, prefix);
            return name;
        }

        std::wstring AttributeValue(myhtml_tree_attr_t* attribute)
        {
            std::size_t length = 0;
            const char* value = myhtml_attribute_value(attribute, &length);
            return FromUtf8(value != nullptr ? std::string_view(value, length) : std::string_view());
        }

        // pugixml reports a failed allocation by a null node or a false set_value.
        Result<void> AppendDoctype(myhtml_tree_node_t* node, pugi::xml_node target)
        {
            const DoctypeFields doctype = ReadDoctype(node);
            std::wstring value = FromUtf8(doctype.name);
            if (!doctype.publicId.empty())
            {
                value += L" PUBLIC \"" + FromUtf8(doctype.publicId) + L"\"";
                if (!doctype.systemId.empty())
                    value += L" \"" + FromUtf8(doctype.systemId) + L"\"";
            }
            else if (!doctype.systemId.empty())
            {
                value += L" SYSTEM \"" + FromUtf8(doctype.systemId) + L"\"";
            }
            if (!target.append_child(pugi::node_doctype).set_value(value.c_str()))
                return Error::OutOfMemory();
            return Success();
        }

        // Appends one node; for an element, returns the new element so its
        // children can follow. seen is scratch space for attribute names.
        Result<pugi::xml_node> AppendNode(myhtml_tree_node_t* node, pugi::xml_node target,
                                          std::unordered_set<std::wstring>& seen)
        {
            switch (myhtml_node_tag_id(node))
            {
            case MyHTML_TAG__TEXT:
                if (!target.append_child(pugi::node_pcdata).set_value(FromUtf8(NodeText(node)).c_str()))
                    return Error::OutOfMemory();
                return pugi::xml_node();
            case MyHTML_TAG__COMMENT:
                if (!IsDroppedTagPlaceholder(node) &&
                    !target.append_child(pugi::node_comment).set_value(FromUtf8(NodeText(node)).c_str()))
                    return Error::OutOfMemory();
                return pugi::xml_node();
            case MyHTML_TAG__DOCTYPE:
                if (Result<void> appended = AppendDoctype(node, target); !appended)
                    return std::move(appended).error();
                return pugi::xml_node();
            case MyHTML_TAG__UNDEF:
            case MyHTML_TAG__END_OF_FILE:
                return pugi::xml_node();
            default:
                break;
            }
            pugi::xml_node created = target.append_child(ElementName(node).c_str());
            if (!created)
                return Error::OutOfMemory();
            // MyHTML keeps duplicate attributes; as in HTML5, the first wins.
            seen.clear();
            for (myhtml_tree_attr_t* attribute = myhtml_node_attribute_first(node); attribute != nullptr;
                 attribute = myhtml_attribute_next(attribute))
            {
                std::wstring name = AttributeName(attribute);
                if (seen.insert(name).second &&
                    !created.append_attribute(name.c_str()).set_value(AttributeValue(attribute).c_str()))
                    return Error::OutOfMemory();
            }
            return created;
        }
    }

    Result<void> AppendModestChildren(myhtml_tree_node_t* parent, pugi::xml_node target)
    {
        struct Frame
        {
            myhtml_tree_node_t* next;
            pugi::xml_node target;
        };
        std::vector<Frame> stack;
        std::unordered_set<std::wstring> seen;
        if (myhtml_tree_node_t* first = myhtml_node_child(parent))
            stack.push_back({first, target});
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            if (frame.next == nullptr)
            {
                stack.pop_back();
                continue;
            }
            myhtml_tree_node_t* child = frame.next;
            frame.next = myhtml_node_next(child);
            Result<pugi::xml_node> appended = AppendNode(child, frame.target, seen);
            if (!appended)
                return std::move(appended).error();
            if (const pugi::xml_node created = *appended)
                if (myhtml_tree_node_t* grandChild = myhtml_node_child(child))
                    stack.push_back({grandChild, created}); // invalidates frame; the loop re-reads back()
        }
        return Success();
    }
}
