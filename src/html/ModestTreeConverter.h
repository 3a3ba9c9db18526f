#pragma once
// Copying a MyHTML parse tree into a wide pugixml DOM, iteratively (documents
// may nest deeper than any call stack allows).

#include "common/Result.h"

#include <myhtml/myhtml.h>
#include <pugixml.hpp>

namespace HtmlToIp::detail
{
    // Appends copies of the children of parent (a document, element or
    // template node) to target. Element names are lower case, except SVG
    // elements, which keep their case-adjusted names (foreignObject,
    // linearGradient); namespaced foreign attributes get their prefix
    // (xlink:href). Text becomes pcdata, comments stay comments, a doctype
    // becomes a doctype node; placeholders of tags dropped at the depth cap
    // are left out. OutOfMemory when pugixml could not allocate a node
    // (target then holds part of the tree). Throws only std::bad_alloc.
    Result<void> AppendModestChildren(myhtml_tree_node_t* parent, pugi::xml_node target);
}
