#pragma once
// What of a MyHTML tree under construction no later token can change, and
// giving that part's memory back to the parser, so that a document can be
// read in pieces while it is parsed.

#include <myhtml/myhtml.h>

#include <vector>

namespace HtmlToIp::detail
{
    // A node of <body>'s subtree handed over between chunks, with the
    // element it goes under (body, or an element handed over open).
    struct SettledNode
    {
        myhtml_tree_node_t* node;
        myhtml_tree_node_t* parent;
        // An element still open: its children so far that are settled
        // follow as nodes of their own, later ones in later calls, and once
        // it has ended and is settled it comes once more, not open, standing
        // for the children it has left then (and those of any element
        // inside it that was handed over open).
        bool open = false;
    };

    // Finds, between chunks of a single-threaded parse, the part of <body>'s
    // subtree that the tree builder will not touch again, from body down
    // along the elements still open. A node is settled once no open element,
    // active formatting element (which reopens copies of itself) or open
    // form is in its subtree, and it is not its parent's last child (text
    // that follows is appended there), nor text just before an open table
    // (foster parenting appends to it). The tree builder appends only at an
    // element's end, or before an open table: so an open element is handed
    // over open, for its children to follow, while no table, template or
    // formatting element is open above it (the adoption agency moves what
    // lies below a formatting element).
    class SettledTreeFinder
    {
    public:
        // Appends to out, in document order, what became settled since the
        // last call. Nothing while the tree has no body or a frameset may
        // still replace it. Throws only std::bad_alloc.
        void Find(myhtml_tree_t* tree, std::vector<SettledNode>& out);

    private:
        // The elements handed over open and not yet handed over ended,
        // each a child of the one before (the first, of body).
        std::vector<myhtml_tree_node_t*> opened_;
        std::vector<myhtml_tree_node_t*> busy_; // reused: nodes holding open or active ones, sorted
    };

    // Removes a node handed over settled and its subtree from the tree and
    // gives their nodes, tokens and attribute records back to the parser's
    // pools, where later nodes reuse them (their strings stay until the tree
    // goes). Iterative. Only for nodes SettledTreeFinder gave, not open.
    void DeleteSettledSubtree(myhtml_tree_node_t* node) noexcept;
}
