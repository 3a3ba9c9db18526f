#pragma once
// ASCII letter case, as HTML and CSS compare names: only A-Z fold, so the
// result never depends on the locale.

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    std::wstring ToAsciiLower(std::wstring_view text);
    bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
}
