#include "html/ModestStreaming.h"

#include "html/ModestParser.h"

#include <myhtml/tree.h>

#include <algorithm>

namespace HtmlToIp::detail
{
    namespace
    {
        // The child of body that holds node, or null when node is not below body.
        myhtml_tree_node_t* BodyChildHolding(myhtml_tree_node_t* node, const myhtml_tree_node_t* body)
        {
            while (node != nullptr && node->parent != body)
                node = node->parent;
            return node;
        }

        // Gives the node, its token and the token's attribute records back
        // to their pools. The strings stay with the tree until it goes:
        // MyHTML's cache of freed strings is a tree that degenerates into a
        // list when many strings of one size are freed, so freeing them made
        // a long document's parse quadratic.
        void FreeNode(myhtml_tree_node_t* node) noexcept
        {
            if (myhtml_token_node_t* token = node->token)
            {
                ReleaseToken(node->tree, token);
                node->token = nullptr;
            }
            myhtml_tree_node_delete(node); // unlinks it and frees the node itself
        }
    }

    std::vector<myhtml_tree_node_t*> FinishedBodyChildren(myhtml_tree_t* tree)
    {
        std::vector<myhtml_tree_node_t*> finished;
        myhtml_tree_node_t* body = tree->node_body;
        // While a frameset may still replace the body, nothing in it is final.
        if (body == nullptr || body->last_child == nullptr || (tree->flags & MyHTML_TREE_FLAGS_FRAMESET_OK) != 0)
            return finished;
        // The body children the builder may still reach: each holds an open
        // element, an active formatting element or the open form.
        std::vector<myhtml_tree_node_t*> busy;
        const auto hold = [&](myhtml_tree_node_t* node) {
            if (myhtml_tree_node_t* child = node != nullptr ? BodyChildHolding(node, body) : nullptr)
                busy.push_back(child);
        };
        for (std::size_t i = 0; i < tree->open_elements->length; ++i)
            hold(tree->open_elements->list[i]);
        for (std::size_t i = 0; i < tree->active_formatting->length; ++i)
            if (!myhtml_tree_active_formatting_is_marker(tree, tree->active_formatting->list[i]))
                hold(tree->active_formatting->list[i]);
        hold(tree->node_form);
        std::sort(busy.begin(), busy.end());
        for (myhtml_tree_node_t* child = body->child; child != nullptr && child != body->last_child;
             child = child->next)
        {
            if (std::binary_search(busy.begin(), busy.end(), child))
                break; // what follows keeps its place behind it
            finished.push_back(child);
        }
        return finished;
    }

    void DeleteFinishedSubtree(myhtml_tree_node_t* top) noexcept
    {
        // Post-order: a leaf at a time, so that no stack grows with depth.
        myhtml_tree_node_t* node = top;
        for (;;)
        {
            while (node->child != nullptr)
                node = node->child;
            myhtml_tree_node_t* parent = node->parent;
            const bool last = node == top;
            FreeNode(node);
            if (last)
                return;
            node = parent;
        }
    }
}
