#pragma once
// Shows a quantity's stored SI value in the display unit that the unit
// mappings give for its unit category: value times factor, rounded to the
// mapping's decimals, a blank, the unit ("1000.0" of FORCE with TL_F as kN,
// factor 0.001, 2 decimals reads "1.00 kN"). Locale-independent.

#include <HtmlToIp/Types.h>

#include <optional>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // Decimals beyond this are not shown; negative decimals count as 0.
    inline constexpr int kMaxDisplayDecimals = 20;

    // A decimal number as written in a document ("1000.0", "-2.5e3", " +4 "):
    // ASCII only, surrounding blanks allowed, nothing else. Infinite, NaN and
    // out-of-range values are not numbers here.
    std::optional<double> ParseQuantityValue(std::wstring_view text);

    // value in fixed notation with exactly `decimals` digits after the point,
    // rounded half away from zero at 15 significant digits (so that 2.675
    // shows "2.68" although its binary value lies just below), and never
    // "-0.00". Returns an empty text for an infinite or NaN value.
    std::wstring FormatFixed(double value, int decimals);

    // The display text of one quantity: quantity is a name of the conversion
    // map ("FORCE"), valueText its stored value. Without a mapping for the
    // quantity's unit category the value stays in SI (as written when its
    // conversion factor is 1) followed by the SI unit; an unknown quantity
    // shows the value as written. nullopt when valueText is not a number.
    std::optional<std::wstring> FormatQuantity(std::wstring_view quantity,
                                               std::wstring_view valueText,
                                               const UnitMappings& mappings,
                                               const ConversionMap& conversions);

    // FormatQuantity with the library's built-in conversion map.
    std::optional<std::wstring> FormatQuantity(std::wstring_view quantity,
                                               std::wstring_view valueText,
                                               const UnitMappings& mappings);

    // The SI unit of a unit category ("TL_F" is "N"); empty for dimensionless
    // categories and unknown keys.
    std::wstring_view SiUnitOfCategory(std::wstring_view categoryKey);
}
