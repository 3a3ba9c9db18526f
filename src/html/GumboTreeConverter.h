#pragma once
// Copying a gumbo parse tree into a wide pugixml DOM, iteratively (documents
// may nest deeper than any call stack allows).

#include "common/Result.h"

#include <gumbo.h>
#include <pugixml.hpp>

namespace HtmlToIp::detail
{
    // Appends copies of the children of gumboParent (a document, element or
    // template node) to target. Element names are lower case, except SVG
    // elements, which keep their case-adjusted names (foreignObject,
    // linearGradient); namespaced foreign attributes get their prefix
    // (xlink:href). Text, white space and CDATA become pcdata, comments stay
    // comments, a doctype becomes a doctype node. OutOfMemory when pugixml
    // could not allocate a node (target then holds part of the tree).
    Result<void> AppendGumboChildren(const GumboNode& gumboParent, pugi::xml_node target);
}
