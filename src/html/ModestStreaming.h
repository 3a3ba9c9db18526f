#pragma once
// What of a MyHTML tree under construction no later token can change, and
// giving that part's memory back to the parser, so that a document can be
// read in pieces while it is parsed.

#include <myhtml/myhtml.h>

#include <vector>

namespace HtmlToIp::detail
{
    // The children of <body>, from the first on, that the tree builder will
    // not touch again: none of their nodes is open, in the list of active
    // formatting elements (which reopens copies of them) or the open form,
    // and the last child is never among them (text that follows is appended
    // to a text node there). Empty while the tree has no body, or a frameset
    // may still replace it. Call only
    // between chunks of a single-threaded parse.
    std::vector<myhtml_tree_node_t*> FinishedBodyChildren(myhtml_tree_t* tree);

    // Removes node and its subtree from the tree and gives their nodes,
    // tokens and attribute records back to the parser's pools, where later
    // nodes reuse them (their strings stay until the tree goes). Iterative.
    // Only for nodes FinishedBodyChildren gave.
    void DeleteFinishedSubtree(myhtml_tree_node_t* node) noexcept;
}
