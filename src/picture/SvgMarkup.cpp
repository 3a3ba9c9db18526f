#include "picture/SvgMarkup.h"

#include "html/ClassList.h"
#include "picture/QuantityFormatter.h"

#include <pugixml.hpp>

#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // Keeps whitespace-only text: the blank between two tspans is shown.
        // Without parse_doctype the DOCTYPE, with its entities, is skipped.
        constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

        std::wstring_view LocalName(std::wstring_view qualified)
        {
            const std::size_t colon = qualified.find(L':');
            return colon == std::wstring_view::npos ? qualified : qualified.substr(colon + 1);
        }

        std::wstring_view Prefix(std::wstring_view qualified)
        {
            const std::size_t colon = qualified.find(L':');
            return colon == std::wstring_view::npos ? std::wstring_view() : qualified.substr(0, colon);
        }

        bool IsQuantityElement(const pugi::xml_node& node)
        {
            return LocalName(node.name()) == L"tspan" && HasClass(node, L"convert") && node.attribute(L"dt-t") &&
                   node.attribute(L"dt-v");
        }

        // Collects first and edits afterwards: the walk must not see a tree
        // that changes under it. The walk is iterative, so deep nesting is safe.
        class QuantityCollector : public pugi::xml_tree_walker
        {
        public:
            std::vector<pugi::xml_node> quantities;

            bool for_each(pugi::xml_node& node) override
            {
                if (node.type() == pugi::node_element && IsQuantityElement(node))
                    quantities.push_back(node);
                return true;
            }
        };

        Result<void> ShowQuantities(pugi::xml_node root, const UnitMappings& mappings)
        {
            QuantityCollector collector;
            root.traverse(collector);
            // Innermost first: replacing an element's content frees the
            // quantity elements nested in it, which must be done by then.
            for (auto it = collector.quantities.rbegin(); it != collector.quantities.rend(); ++it)
            {
                pugi::xml_node& node = *it;
                const std::optional<std::wstring> text =
                    FormatQuantity(node.attribute(L"dt-t").value(), node.attribute(L"dt-v").value(), mappings);
                if (!text)
                    continue; // not a number: the element keeps its own text
                node.remove_children();
                if (!node.append_child(pugi::node_pcdata).set_value(text->c_str()))
                    return Error::OutOfMemory(); // pugixml's way of saying so
            }
            return Success();
        }

        Result<void> DeclareNamespace(pugi::xml_node root, const std::wstring& attributeName, std::wstring_view uri)
        {
            if (!root.attribute(attributeName.c_str()) &&
                !root.prepend_attribute(attributeName.c_str()).set_value(std::wstring(uri).c_str()))
                return Error::OutOfMemory();
            return Success();
        }

        // pugixml accepts a fragment of several elements; an SVG document has
        // one root. (Text beside the root is dropped by the parser.)
        bool HasSingleRoot(const pugi::xml_document& document)
        {
            int elements = 0;
            for (const pugi::xml_node& child : document.children())
                if (child.type() == pugi::node_element)
                    ++elements;
            return elements == 1;
        }

        class StringWriter : public pugi::xml_writer
        {
        public:
            std::string text;
            void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
        };

        Error NotSvg() { return Error{ErrorKind::Malformed, L"The markup is not an SVG document", {}}; }

        Result<void> Loaded(const pugi::xml_parse_result& parsed)
        {
            if (parsed.status == pugi::status_out_of_memory)
                return Error::OutOfMemory();
            if (!parsed)
                return NotSvg();
            return Success();
        }

        Result<std::string> Prepare(pugi::xml_document& document, const UnitMappings& mappings)
        {
            if (!HasSingleRoot(document))
                return NotSvg();
            pugi::xml_node root = document.document_element();
            if (LocalName(root.name()) != L"svg")
                return NotSvg();

            // HTML puts inline svg into the SVG namespace without an xmlns
            // attribute; a stand-alone SVG file needs it spelt out.
            const std::wstring_view prefix = Prefix(root.name());
            Result<void> prepared = DeclareNamespace(root, L"xmlns:xlink", kXlinkNamespace);
            if (prepared)
                prepared = DeclareNamespace(
                    root, prefix.empty() ? std::wstring(L"xmlns") : L"xmlns:" + std::wstring(prefix), kSvgNamespace);
            if (prepared)
                prepared = ShowQuantities(root, mappings);
            if (!prepared)
                return std::move(prepared).error();

            StringWriter writer;
            document.save(writer, L"", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
            return std::move(writer.text);
        }
    }

    Result<std::string> PrepareSvgMarkup(std::wstring_view markup, const UnitMappings& mappings)
    {
        pugi::xml_document document;
        if (Result<void> loaded = Loaded(document.load_buffer(markup.data(), markup.size() * sizeof(wchar_t),
                                                                kParseOptions, pugi::encoding_wchar));
            !loaded)
            return std::move(loaded).error();
        return Prepare(document, mappings);
    }

    Result<std::string> PrepareSvgMarkup(std::span<const std::uint8_t> bytes, const UnitMappings& mappings)
    {
        pugi::xml_document document;
        if (Result<void> loaded =
                Loaded(document.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto));
            !loaded)
            return std::move(loaded).error();
        return Prepare(document, mappings);
    }
}
