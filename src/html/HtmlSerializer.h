#pragma once
// HTML serialization of a pugixml DOM, as the HTML fragment serialization
// algorithm does it: text and attribute values escaped, void elements without
// end tags, raw-text elements (script, style, ...) unescaped, comments and
// doctypes kept. Works on any wide DOM (also one loaded as XML). Iterative,
// so any nesting depth is fine; linear in the size of the output.

#include <pugixml.hpp>

#include <string>

namespace HtmlToIp::detail
{
    // The node's content (its children); empty for a null node.
    std::wstring SerializeInnerHtml(const pugi::xml_node& node);

    // The node itself; for a document node, its children. Empty for a null node.
    std::wstring SerializeOuterHtml(const pugi::xml_node& node);
}
