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
    // Empty for a node that is not an element. The views point into the
    // attribute's value: they stay valid while the attribute is unchanged.
    std::vector<std::wstring_view> ClassNamesOf(const pugi::xml_node& element);

    // The same names as strings of their own.
    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element);

    bool HasClass(const pugi::xml_node& element, std::wstring_view name);
}
