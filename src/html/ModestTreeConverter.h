#pragma once
// Copying a MyHTML parse tree into a wide pugixml DOM, iteratively (documents
// may nest deeper than any call stack allows).

#include "common/Result.h"

#include <myhtml/myhtml.h>
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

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

    // The same copy in pieces, with buffers and converted names kept from
    // one piece to the next (a document read while it is parsed).
    class ModestTreeCopier
    {
    public:
        // As AppendModestChildren.
        Result<void> AppendChildren(myhtml_tree_node_t* parent, pugi::xml_node target);
        // Appends a copy of node itself and its subtree to target.
        Result<void> AppendSubtree(myhtml_tree_node_t* node, pugi::xml_node target);
        // Appends a copy of element alone, without its children; returns it.
        Result<pugi::xml_node> AppendElement(myhtml_tree_node_t* element, pugi::xml_node target);
        // Replaces target's attributes by copies of element's.
        Result<void> CopyAttributes(myhtml_tree_node_t* element, pugi::xml_node target);

        // Reused buffers and the names already converted.
        struct Buffers
        {
            // Element names by tag id and namespace (2 * id, + 1 for SVG).
            std::vector<std::wstring> elementNames;
            // Reused for each text and attribute: they only grow.
            std::vector<wchar_t> text;
            std::vector<wchar_t> attributeName;
            std::unordered_set<std::wstring> seen;
        };

    private:
        Buffers buffers_;
    };
}
