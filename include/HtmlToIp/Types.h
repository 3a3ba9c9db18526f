#pragma once
// Value types shared by the converter and its parsers.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace HtmlToIp
{
    // Horizontal alignment of a paragraph, as CSS text-align gives it.
    enum class HorizontalAlignment : std::int32_t
    {
        Left = 0,
        Center = 1,
        Right = 2,
        Justify = 3,
    };

    // How the values of one unit category are displayed: the SI value is
    // multiplied by factor and shown with decimals digits after the point,
    // followed by unit.
    struct UnitDisplayInfo
    {
        std::wstring unit;
        double factor = 1.0;
        std::int32_t decimals = 0;
    };

    // Unit-category key (such as "TL_F") to its display.
    using UnitMappings = std::map<std::wstring, UnitDisplayInfo>;

    // Quantity name (such as "FORCE") to the unit-category key that unit
    // mappings use for it and the factor that brings its values to SI units.
    using ConversionMap = std::map<std::wstring, std::pair<std::wstring, double>>;
}
