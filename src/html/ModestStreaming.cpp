#include "html/ModestStreaming.h"

#include "html/ModestParser.h"

#include <myhtml/tree.h>

#include <algorithm>

namespace HtmlToIp::detail
{
    namespace
    {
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

        bool IsOpenFormatting(myhtml_tree_t* tree, myhtml_tree_node_t* node)
        {
            for (std::size_t i = 0; i < tree->active_formatting->length; ++i)
                if (tree->active_formatting->list[i] == node)
                    return !myhtml_tree_active_formatting_is_marker(tree, node);
            return false;
        }
    }

    void SettledTreeFinder::Find(myhtml_tree_t* tree, std::vector<SettledNode>& out)
    {
        myhtml_tree_node_t* body = tree->node_body;
        // While a frameset may still replace the body, nothing in it is final.
        if (body == nullptr || (tree->flags & MyHTML_TREE_FLAGS_FRAMESET_OK) != 0)
            return;
        const myhtml_tree_list_t& open = *tree->open_elements;
        // The nodes the builder may still reach: each open element, active
        // formatting element and the open form, with their ancestors.
        busy_.clear();
        const auto hold = [&](myhtml_tree_node_t* node) {
            for (; node != nullptr && node != body; node = node->parent)
                busy_.push_back(node);
        };
        // An open element's ancestors are open elements before it: only the
        // innermost one's chain is walked whole.
        for (std::size_t i = open.length; i-- > 0;)
            if (i + 1 == open.length || open.list[i + 1]->parent != open.list[i])
                hold(open.list[i]);
        for (std::size_t i = 0; i < tree->active_formatting->length; ++i)
            if (!myhtml_tree_active_formatting_is_marker(tree, tree->active_formatting->list[i]))
                hold(tree->active_formatting->list[i]);
        hold(tree->node_form);
        std::sort(busy_.begin(), busy_.end());
        const auto isBusy = [&](myhtml_tree_node_t* node) { return std::binary_search(busy_.begin(), busy_.end(), node); };

        std::size_t stackAt = 0; // where parent stands among the open elements
        while (stackAt < open.length && open.list[stackAt] != body)
            ++stackAt;
        myhtml_tree_node_t* parent = body;
        for (std::size_t depth = 0;; ++depth, ++stackAt)
        {
            const std::size_t before = out.size();
            myhtml_tree_node_t* stop = nullptr; // the first child not settled
            for (myhtml_tree_node_t* child = parent->child; child != nullptr; child = child->next)
            {
                if (child == parent->last_child || isBusy(child))
                {
                    stop = child;
                    break;
                }
                out.push_back({child, parent, false});
                if (depth < opened_.size() && opened_[depth] == child)
                    opened_.resize(depth); // ended, and handed over with what it has left
            }
            if (stop == nullptr || !isBusy(stop))
                return;
            const myhtml_tag_id_t tag = myhtml_node_tag_id(stop);
            if (tag == MyHTML_TAG_TABLE)
            {
                if (out.size() > before && myhtml_node_tag_id(out.back().node) == MyHTML_TAG__TEXT)
                    out.pop_back(); // foster parenting may still append to it
                return;
            }
            // Open below parent, and one the builder only ever appends to.
            if (stackAt + 1 >= open.length || open.list[stackAt + 1] != stop || tag == MyHTML_TAG_TEMPLATE ||
                myhtml_node_namespace(stop) != MyHTML_NAMESPACE_HTML || IsOpenFormatting(tree, stop))
                return;
            if (depth >= opened_.size() || opened_[depth] != stop)
            {
                opened_.resize(depth);
                out.push_back({stop, parent, true});
                opened_.push_back(stop);
            }
            parent = stop;
        }
    }

    void DeleteSettledSubtree(myhtml_tree_node_t* top) noexcept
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
