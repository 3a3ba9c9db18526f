#pragma once
// The classes of an element, as the DOM's classList reads its class attribute.

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    // The names in the element's first class attribute (its name in any
    // letter case), split at HTML white space, each name once, in order.
    // Empty for a node that is not an element.
    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element);

    bool HasClass(const pugi::xml_node& element, std::wstring_view name);
}
