#pragma once
// Reading HTML: bytes in any encoding a document may carry become Unicode, and
// HTML5 tree construction (repairing malformed markup as browsers do) gives a
// wide pugixml DOM. Element names are lower case; text nodes are pcdata.

#include "common/Result.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // The largest HTML file Convert reads; a larger one is an error
    // (docs/limits.md), since a conversion needs several times the input's
    // size in memory.
    inline constexpr std::uint64_t kMaxHtmlFileBytes = 64ull << 20;

    struct DecodedHtml
    {
        std::string utf8;     // the document as well-formed UTF-8
        std::wstring warning; // why the declared encoding was not used; empty when it was
    };

    // Decodes a document's bytes (docs/html-reading.md): a byte-order mark
    // (UTF-8, UTF-16LE/BE) wins, then a charset declared in a meta element
    // (the browsers' label table; a document in valid UTF-8 that declares a
    // legacy charset is read as UTF-8), else UTF-8. Invalid sequences become
    // U+FFFD. Bytes that are valid UTF-8 already are moved, not copied.
    // Throws only std::bad_alloc.
    DecodedHtml DecodeHtmlToUtf8(std::string bytes);

    // The same as wide text, without the warning.
    std::wstring DecodeHtmlBytes(std::string_view bytes);

    // The deepest the tree of a document may grow, counted in open elements
    // (<html> is the first), as browsers cap theirs. HTML5 tree construction
    // scans the stack of open elements for most start and end tags, so
    // without a cap N nested blocks cost time in O(N^2); with it, time is
    // linear in the input. Elements met below the cap are flattened: their
    // tags are dropped, their text and void elements (pictures, line breaks)
    // stay in the element at the cap.
    inline constexpr std::size_t kMaxHtmlTreeDepth = 512;

    // What tree construction had to change beyond what HTML5 repairs.
    struct HtmlParseReport
    {
        // Start tags dropped because the tree had reached its depth cap
        // (kMaxHtmlTreeDepth); their content is kept, flattened.
        std::size_t flattenedElements = 0;
    };

    // Parses a whole document into doc (cleared first); the document element
    // is <html> with <head> and <body>. Any text gives a tree; an Error
    // (OutOfMemory when memory ran out on the way) leaves doc empty, never
    // half built. report, when given, learns what the depth cap flattened.
    // Throws only std::bad_alloc.
    Result<void> ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc, HtmlParseReport* report = nullptr);

    // The same for a document in well-formed UTF-8 (as DecodeHtmlToUtf8 gives it).
    Result<void> ParseHtmlUtf8(std::string_view utf8, pugi::xml_document& doc, HtmlParseReport* report = nullptr);

    // Parses a fragment as the content of <body>; the fragment's nodes are the
    // children of the returned node (the body element inside doc). Errors as
    // for ParseHtmlDocument.
    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc);
}
