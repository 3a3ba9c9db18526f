#pragma once
// The one table of HTML element kinds: what an element is to the library,
// whatever reads it (the serializer, the text renderer, the document walker).
// Names match in any ASCII letter case; unknown names are Inline elements.

#include <cstdint>
#include <string_view>

namespace HtmlToIp::detail
{
    enum class ElementKind : std::uint8_t
    {
        Inline,     // phrasing content: part of the text around it
        NonContent, // never shown as text: scripts, styles, metadata, forms' controls, embedded objects
        Container,  // a block that holds other blocks: div, section, body ...
        Paragraph,  // a block of inline content: p, pre, li, dt, caption ...
        Heading,    // h1 to h6
        List,       // ul, ol, menu, dir
        Table,
        TablePart,  // thead, tbody, tfoot, tr
        Cell,       // td, th
        LineBreak,  // br
        Rule,       // hr
        Picture,    // img and svg: pictures of their own, not text
        Math,       // MathML: no IP form, so dropped
    };

    struct ElementTraits
    {
        ElementKind kind = ElementKind::Inline;
        bool isVoid = false;        // no end tag and no content (br, img ...)
        bool isRawText = false;     // its text is taken literally (script, style ...)
        bool preformatted = false;  // keeps its white space (pre, listing ...)
        bool dropsLeadingNewline = false; // the parser drops a line feed right after its start tag
    };

    ElementTraits TraitsOf(std::wstring_view name);

    // A block in layout: starts and ends a line of its own.
    bool IsBlockKind(ElementKind kind);
}
