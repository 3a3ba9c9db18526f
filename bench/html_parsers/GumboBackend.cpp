// gumbo, the parser the library used before, for comparison only: built by
// scripts/measure-html-parsers.sh, never by CMake.
#include "ParserBackend.h"

#include <gumbo.h>

#include <vector>

namespace HtmlParsers
{
    namespace
    {
        // Known tags take gumbo's normalized name. Unknown tags take their source text,
        // lowercased. SVG elements then get gumbo's case-adjusted name where it has one, else the
        // name stays as it is.
        std::string ElementName(const GumboElement& element)
        {
            std::string name;
            if (element.tag != GUMBO_TAG_UNKNOWN)
            {
                name = gumbo_normalized_tagname(element.tag);
            }
            else
            {
                GumboStringPiece original = element.original_tag;
                // Trims the raw tag text, including its angle brackets and any attributes, down to
                // the bare tag name.
                gumbo_tag_from_original_text(&original);
                name.assign(original.data, original.length);
                // Lowercases ASCII only; other bytes pass through unchanged.
                for (char& c : name)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
            }
            if (element.tag_namespace == GUMBO_NAMESPACE_SVG)
            {
                const GumboStringPiece piece{name.data(), name.size()};
                if (const char* adjusted = gumbo_normalize_svg_tagname(&piece))
                    name = adjusted;
            }
            return name;
        }

        // Only document, element and template nodes carry a child vector; every other type yields
        // null.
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

        // An explicit stack of frames replaces recursion so deep trees can't overflow the call
        // stack. Each frame holds a child vector, the index of the next child and that level's
        // depth. The first frame dereferences ChildrenOf(root), so root must be a document,
        // element or template node.
        void DumpChildren(TreeDump& dump, const GumboNode& root)
        {
            struct Frame
            {
                const GumboVector* children;
                unsigned next;
                std::size_t depth;
            };
            std::vector<Frame> stack{{ChildrenOf(root), 0, 0}};
            while (!stack.empty())
            {
                // The reference is used only before push_back below, which may reallocate the
                // stack and invalidate it.
                Frame& frame = stack.back();
                if (frame.next >= frame.children->length)
                {
                    stack.pop_back();
                    continue;
                }
                // next advances before any child frame is pushed, so when that frame empties and
                // is popped, this level resumes at the following sibling.
                const auto& node = *static_cast<const GumboNode*>(frame.children->data[frame.next++]);
                const std::size_t level = frame.depth;
                switch (node.type)
                {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                case GUMBO_NODE_CDATA:
                    // Text is printed quoted and unescaped, as html5lib expects.
                    dump.Line(level, "\"" + std::string(node.v.text.text) + "\"");
                    continue;
                case GUMBO_NODE_COMMENT:
                    dump.Line(level, "<!-- " + std::string(node.v.text.text) + " -->");
                    continue;
                case GUMBO_NODE_ELEMENT:
                case GUMBO_NODE_TEMPLATE: break;
                // Other node types, such as a document node, produce no line.
                default: continue;
                }
                const GumboElement& element = node.v.element;
                const char* prefix = element.tag_namespace == GUMBO_NAMESPACE_SVG      ? "svg"
                                     : element.tag_namespace == GUMBO_NAMESPACE_MATHML ? "math"
                                                                                         : "";
                dump.Line(level, ElementLine(ElementName(element), prefix));
                std::vector<AttributeText> attributes;
                for (unsigned i = 0; i < element.attributes.length; ++i)
                {
                    const auto& attr = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
                    AttributeText text{attr.name, attr.value};
                    switch (attr.attr_namespace)
                    {
                    // The namespace word is prepended with a space, so AppendAttributes sorts by
                    // the prefixed name, e.g. "xlink href" sorts under x.
                    case GUMBO_ATTR_NAMESPACE_XLINK: text.name = "xlink " + text.name; break;
                    case GUMBO_ATTR_NAMESPACE_XML: text.name = "xml " + text.name; break;
                    case GUMBO_ATTR_NAMESPACE_XMLNS: text.name = "xmlns " + text.name; break;
                    default: break;
                    }
                    attributes.push_back(std::move(text));
                }
                AppendAttributes(dump, level + 1, std::move(attributes));
                // Template children go one level deeper, under a "content" line, as the html5lib
                // format nests template contents.
                std::size_t childLevel = level + 1;
                if (node.type == GUMBO_NODE_TEMPLATE)
                {
                    dump.Line(level + 1, "content");
                    childLevel = level + 2;
                }
                stack.push_back({&element.children, 0, childLevel});
            }
        }

        // The doctype is printed first, at depth 0, because gumbo keeps it as document fields
        // rather than as a child node. Ids are printed when either one is non-empty. The output is
        // destroyed after the dump has copied every string out of it.
        std::string DumpDocument(std::string_view html)
        {
            GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
            if (output == nullptr)
                return "(parse failed)";
            TreeDump dump;
            const GumboDocument& document = output->document->v.document;
            if (document.has_doctype)
            {
                // Missing identifiers count as empty.
                const std::string_view publicId = document.public_identifier ? document.public_identifier : "";
                const std::string_view systemId = document.system_identifier ? document.system_identifier : "";
                dump.Line(0, DoctypeLine(document.name, publicId, systemId, !publicId.empty() || !systemId.empty()));
            }
            DumpChildren(dump, *output->document);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
            return dump.Take();
        }

        // The capped flag is ignored; this backend reports no depth cap. max_errors 0 tells gumbo
        // to record no parse errors, so only tree building is timed.
        bool ParseOnly(std::string_view html, bool)
        {
            GumboOptions options = kGumboDefaultOptions;
            options.max_errors = 0;
            GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
            if (output == nullptr)
                return false;
            gumbo_destroy_output(&options, output);
            return true;
        }
    }

    const ParserBackend& GumboBackend()
    {
        // hasDepthCap false makes the speed and depth runs skip capped measurements for gumbo.
        static const ParserBackend backend{"gumbo", false, &DumpDocument, &ParseOnly};
        return backend;
    }
}
