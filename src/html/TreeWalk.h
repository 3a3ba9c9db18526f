#pragma once
// Visiting a DOM subtree in document order without recursion, so that any
// nesting depth is fine.

#include <pugixml.hpp>

namespace HtmlToIp::detail
{
    // Calls enter(node) for every node below root in document order; when it
    // returns true the node's children follow, then leave(node). Root itself
    // is neither entered nor left.
    template <typename Enter, typename Leave>
    void WalkDescendants(const pugi::xml_node& root, Enter&& enter, Leave&& leave)
    {
        pugi::xml_node current = root.first_child();
        while (current)
        {
            if (enter(current))
            {
                if (current.first_child())
                {
                    current = current.first_child();
                    continue;
                }
                leave(current);
            }
            while (current && !current.next_sibling())
            {
                current = current.parent();
                if (current == root)
                    current = pugi::xml_node();
                else
                    leave(current);
            }
            if (current)
                current = current.next_sibling();
        }
    }
}
