#pragma once
// Reading the few property values the converter interprets itself.

#include <HtmlToIp/Types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace HtmlToIp::detail
{
    // The unit a width was given in. The numbers are stored in IP documents.
    enum class CssLengthUnit : std::uint8_t
    {
        Number = 0,   // a plain number
        Px = 1,
        Percent = 2,
        Unknown = 255, // read from a document written before units were kept
    };

    struct CssLength
    {
        double value = 0.0;
        CssLengthUnit unit = CssLengthUnit::Number;
    };

    // A length as the width property gives it: a CSS number, optionally
    // followed by "px" or "%" (any letter case), e.g. "100px", "-10px",
    // "12.5", "50%", "1e3px". The number is read exactly (the nearest double),
    // independent of the locale. Anything else (other units, "auto",
    // "calc(...)", trailing text, a number out of range) gives no value.
    std::optional<CssLength> ParseCssLength(std::wstring_view value);
    // The number of ParseCssLength, without its unit.
    std::optional<double> ParseCssWidth(std::wstring_view value);

    // "left", "center", "right" or "justify" in any letter case; any other
    // keyword gives no value.
    std::optional<HorizontalAlignment> ParseTextAlign(std::wstring_view value);
}
