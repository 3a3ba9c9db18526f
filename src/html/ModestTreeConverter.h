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

    // An attribute as MyHTML holds it, copied: <html> and <body> gain the
    // attributes of later tags of their name while the parser goes on.
    struct ModestAttribute
    {
        std::string key;
        std::string value;
        myhtml_namespace_t ns;
    };
    std::vector<ModestAttribute> CopyModestAttributes(myhtml_tree_node_t* element);

    // The names of the document's own tags (those MyHTML does not know)
    // from the known-th on, in the order of their ids; call only while the
    // parser stands still.
    std::vector<std::string> OwnTagNames(myhtml_tree_t* tree, std::size_t known);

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
        Result<void> CopyAttributes(const std::vector<ModestAttribute>& attributes, pugi::xml_node target);

        // The names of the tags the document brought (OwnTagNames), for a copy
        // made while the parser goes on: the tree's table of them may then
        // be growing. Without them, names are read from that table.
        void LearnOwnTagNames(std::vector<std::string> names);

        // Reused buffers and the names already converted.
        struct Buffers
        {
            // Element names by tag id and namespace (2 * id, + 1 for SVG).
            std::vector<std::wstring> elementNames;
            // Reused for each text and attribute: they only grow.
            std::vector<wchar_t> text;
            std::vector<wchar_t> attributeName;
            std::unordered_set<std::wstring> seen;
            std::vector<std::string> ownTagNames; // by tag id, from MyHTML_TAG_LAST_ENTRY on
        };

    private:
        Buffers buffers_;
    };
}
