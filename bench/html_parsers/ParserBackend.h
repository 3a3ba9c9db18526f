#pragma once
// One HTML5 parser as the measurement sees it: a tree dump in the html5lib
// test format, and a parse that builds the parser's own tree and nothing else.

#include <string>
#include <string_view>
#include <vector>

namespace HtmlParsers
{
    struct ParserBackend
    {
        const char* name;
        bool hasDepthCap;
        // The document's tree in the html5lib "#document" format (lines
        // beginning with "| ", no trailing newline).
        std::string (*dumpDocument)(std::string_view html);
        // Parses and frees the tree; capped asks for the depth cap where the
        // backend has one. False when the parser failed.
        bool (*parseOnly)(std::string_view html, bool capped);
    };

    const ParserBackend& ModestBackend();
    // MyHTML as a conversion reads a long document: in chunks, forgetting
    // its cache of freed strings between them (the tree is the same).
    const ParserBackend& ModestInPiecesBackend();
#if defined(HTML_PARSERS_WITH_GUMBO)
    const ParserBackend& GumboBackend();
#endif

    // Builds html5lib dump lines: "| " + two spaces per level + text.
    class TreeDump
    {
    public:
        void Line(std::size_t depth, std::string_view text);
        std::string Take() { return std::move(text_); }

    private:
        std::string text_;
    };

    // "<name>" or "<svg name>"/"<math name>" for foreign elements.
    std::string ElementLine(std::string_view name, std::string_view namespacePrefix);
    // Attributes as html5lib prints them: sorted by (prefixed) name, one
    // line each: name="value".
    struct AttributeText
    {
        std::string name; // with "xlink "/"xml "/"xmlns " for namespaced ones
        std::string value;
    };
    void AppendAttributes(TreeDump& dump, std::size_t depth, std::vector<AttributeText> attributes);
    std::string DoctypeLine(std::string_view name, std::string_view publicId, std::string_view systemId,
                            bool hasIds);
}
