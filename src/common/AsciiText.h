#pragma once
// ASCII letter case and white space, as HTML and CSS treat them: only A-Z
// fold, and only the five ASCII white space characters count, so the result
// never depends on the locale.

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    std::wstring ToAsciiLower(std::wstring_view text);
    bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);

    // Space, tab, line feed, form feed, carriage return.
    constexpr bool IsAsciiWhitespace(wchar_t c)
    {
        return c == L' ' || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r';
    }

    std::wstring_view TrimAsciiWhitespace(std::wstring_view text);
}
