// The library's parser: modest's MyHTML, configured as the library uses it.
#include "ParserBackend.h"

#include "html/HtmlStream.h"
#include "html/ModestParser.h"

#include <algorithm>
#include <vector>

namespace HtmlParsers
{
    namespace
    {
        using namespace HtmlToIp::detail;

        // HTML and any namespace not listed give an empty view, which means no prefix.
        std::string_view NamespacePrefix(myhtml_namespace_t ns)
        {
            switch (ns)
            {
            case MyHTML_NAMESPACE_SVG: return "svg";
            case MyHTML_NAMESPACE_MATHML: return "math";
            case MyHTML_NAMESPACE_XLINK: return "xlink";
            case MyHTML_NAMESPACE_XML: return "xml";
            case MyHTML_NAMESPACE_XMLNS: return "xmlns";
            default: return {};
            }
        }

        // A null pointer yields an empty string whatever length is passed.
        std::string View(const char* text, std::size_t length)
        {
            return text != nullptr ? std::string(text, length) : std::string();
        }

        void DumpNode(TreeDump& dump, myhtml_tree_node_t* node, std::size_t depth)
        {
            // Iterative: the uncapped depth measurements nest 100,000 deep.
            struct Frame
            {
                myhtml_tree_node_t* next;
                std::size_t depth;
            };
            // Only descendants of node are printed, not node itself; each frame holds the next
            // sibling still to visit at its depth.
            std::vector<Frame> stack{{myhtml_node_child(node), depth}};
            while (!stack.empty())
            {
                Frame& frame = stack.back();
                myhtml_tree_node_t* child = frame.next;
                if (child == nullptr)
                {
                    stack.pop_back();
                    continue;
                }
                // The sibling pointer moves on before any push_back, which may invalidate frame.
                frame.next = myhtml_node_next(child);
                const std::size_t level = frame.depth;
                const myhtml_tag_id_t tag = myhtml_node_tag_id(child);
                if (tag == MyHTML_TAG__TEXT)
                {
                    dump.Line(level, "\"" + std::string(NodeText(child)) + "\"");
                    continue;
                }
                if (tag == MyHTML_TAG__COMMENT)
                {
                    // Comment nodes that IsDroppedTagPlaceholder reports produce no line at all.
                    if (!IsDroppedTagPlaceholder(child))
                        dump.Line(level, "<!-- " + std::string(NodeText(child)) + " -->");
                    continue;
                }
                // MyHTML keeps the doctype as a child node, so it prints at its place in the tree.
                if (tag == MyHTML_TAG__DOCTYPE)
                {
                    const DoctypeFields doctype = ReadDoctype(child);
                    dump.Line(level, DoctypeLine(doctype.name, doctype.publicId, doctype.systemId,
                                                 doctype.hasPublicId || doctype.hasSystemId));
                    continue;
                }
                const myhtml_namespace_t ns = myhtml_node_namespace(child);
                std::size_t length = 0;
                const char* tagName = myhtml_tag_name_by_id(child->tree, tag, &length);
                std::string name = View(tagName, length);
                // Names outside SVG are lowercased; SVG names keep the case MyHTML reports.
                if (ns != MyHTML_NAMESPACE_SVG)
                    for (char& c : name)
                        if (c >= 'A' && c <= 'Z')
                            c = static_cast<char>(c - 'A' + 'a');
                dump.Line(level, ElementLine(name, NamespacePrefix(ns == MyHTML_NAMESPACE_HTML ? MyHTML_NAMESPACE_UNDEF : ns)));
                std::vector<AttributeText> attributes;
                for (myhtml_tree_attr_t* attr = myhtml_node_attribute_first(child); attr != nullptr;
                     attr = myhtml_attribute_next(attr))
                {
                    std::size_t keyLength = 0;
                    std::size_t valueLength = 0;
                    const char* key = myhtml_attribute_key(attr, &keyLength);
                    const char* value = myhtml_attribute_value(attr, &valueLength);
                    AttributeText text{View(key, keyLength), View(value, valueLength)};
                    // Only xlink, xml and xmlns attributes are prefixed. SVG and MathML attributes
                    // print bare, matching the names the gumbo backend produces.
                    if (std::string_view prefix = NamespacePrefix(myhtml_attribute_namespace(attr));
                        !prefix.empty() && prefix != "svg" && prefix != "math")
                        text.name = std::string(prefix) + " " + text.name;
                    attributes.push_back(std::move(text));
                }
                AppendAttributes(dump, level + 1, std::move(attributes));
                std::size_t childLevel = level + 1;
                // Only an HTML-namespace template gets a "content" level; foreign elements named
                // template do not.
                if (tag == MyHTML_TAG_TEMPLATE && ns == MyHTML_NAMESPACE_HTML)
                {
                    dump.Line(level + 1, "content");
                    childLevel = level + 2;
                }
                stack.push_back({myhtml_node_child(child), childLevel});
            }
        }

        // The dump always applies kMaxHtmlTreeDepth, the same cap as a capped parse, so
        // conformance results reflect the capped tree.
        std::string DumpDocument(std::string_view html)
        {
            ModestParseOptions options;
            options.maxDepth = kMaxHtmlTreeDepth;
            const ModestDocument document = ModestDocument::Parse(html, options);
            if (!document.ok())
                return "(parse failed)";
            TreeDump dump;
            // Depth 0 for the root's children puts top-level nodes, doctype included, at the left
            // margin.
            DumpNode(dump, document.root(), 0);
            return dump.Take();
        }

        bool ParseOnly(std::string_view html, bool capped)
        {
            ModestParseOptions options;
            options.maxDepth = capped ? kMaxHtmlTreeDepth : 0;
            return ModestDocument::Parse(html, options).ok();
        }

        // As a conversion reads a document: a long one in chunks, between
        // which MyHTML's cache of freed strings is forgotten.
        bool ParseOnlyInPieces(std::string_view html, bool capped)
        {
            ModestParseOptions options;
            options.maxDepth = capped ? kMaxHtmlTreeDepth : 0;
            // The chunk size never falls below kHtmlStreamChunkBytes, and it grows with the
            // document so the chunk count stays near kMaxHtmlStreamChunks. A small page uses the
            // base size; a page of 10 × kHtmlStreamChunkBytes × kMaxHtmlStreamChunks bytes gets
            // chunks ten times that size.
            options.chunkBytes = std::max(kHtmlStreamChunkBytes, html.size() / kMaxHtmlStreamChunks);
            return ModestDocument::Parse(html, options).ok();
        }
    }

    const ParserBackend& ModestBackend()
    {
        // Both MyHTML backends share DumpDocument, so their conformance results are identical;
        // they differ only in how parseOnly feeds the input.
        static const ParserBackend backend{"modest (MyHTML)", true, &DumpDocument, &ParseOnly};
        return backend;
    }

    const ParserBackend& ModestInPiecesBackend()
    {
        static const ParserBackend backend{"modest in pieces", true, &DumpDocument, &ParseOnlyInPieces};
        return backend;
    }
}
