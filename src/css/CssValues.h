#pragma once
// Reading the few property values the converter interprets itself.

#include <HtmlToIp/Types.h>

#include <optional>
#include <string_view>

namespace HtmlToIp::detail
{
    // A length as the width property gives it: a CSS number, optionally
    // followed by "px" or "%" (any letter case), e.g. "100px", "-10px",
    // "12.5", "50%", "1e3px". The number is read exactly (the nearest double),
    // independent of the locale. Anything else (other units, "auto",
    // "calc(...)", trailing text, a number out of range) gives no value.
    std::optional<double> ParseCssWidth(std::wstring_view value);

    // "left", "center", "right" or "justify" in any letter case; any other
    // keyword gives no value.
    std::optional<HorizontalAlignment> ParseTextAlign(std::wstring_view value);
}
