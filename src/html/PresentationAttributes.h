#pragma once
// The attributes that decide how an element is shown, found in one pass over
// its attributes: the walker and the presenter ask for them of every element.

#include <pugixml.hpp>

#include <string_view>

namespace HtmlToIp::detail
{
    struct PresentationAttributes
    {
        std::wstring_view classes; // the first class attribute's value (its name in any letter case)
        std::wstring_view id;      // the first id attribute's value
        std::wstring_view style;   // the first style attribute's value
        bool hidden = false;       // a hidden attribute, with any value
    };

    // Those of element; all empty for a node that is not an element. The
    // views point into the attributes' values: they stay valid while the
    // attributes are unchanged.
    PresentationAttributes ReadPresentationAttributes(const pugi::xml_node& element);
}
