#pragma once
// Reading HTML: bytes in any encoding a document may carry become Unicode, and
// HTML5 tree construction (repairing malformed markup as browsers do) gives a
// wide pugixml DOM. Element names are lower case; text nodes are pcdata.

#include "common/Result.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // Decodes a document's bytes: a byte-order mark (UTF-8, UTF-16LE/BE) wins,
    // then a charset declared in a meta element, else UTF-8. Invalid sequences
    // become U+FFFD. Throws only std::bad_alloc.
    std::wstring DecodeHtmlBytes(std::string_view bytes);

    // Parses a whole document into doc (cleared first); the document element
    // is <html> with <head> and <body>. Any text gives a tree; an Error
    // (OutOfMemory when memory ran out on the way, Unsupported for a text
    // beyond the parser's size limit) leaves doc empty, never half built.
    // Throws only std::bad_alloc.
    Result<void> ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc);

    // Parses a fragment as the content of <body>; the fragment's nodes are the
    // children of the returned node (the body element inside doc). Errors as
    // for ParseHtmlDocument.
    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc);
}
