#pragma once
// The library's text helpers: ASCII letter case, white space and trimming, as
// the standards the library follows define them. Only A-Z fold, so nothing
// depends on the locale. Each rule of white space is named for what follows it:
//  - HTML: space, tab, line feed, form feed, carriage return (HTML's "ASCII
//    whitespace"; also what data URLs and base64 skip);
//  - CSS: the same five characters (CSS makes CR and FF line feeds before it
//    tokenizes, so its tokenizer sees only space, tab and line feed);
//  - IP: the library's own formats (formulas, labels, metadata tags, quantity
//    values): space, tab, line feed, carriage return, as TeX and XML
//    attribute values count them; no form feed or vertical tab.
// Narrow overloads serve code that reads bytes (the encoding prescan, data URLs).

#include <initializer_list>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    constexpr bool IsHtmlWhitespace(wchar_t c)
    {
        return c == L' ' || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r';
    }
    constexpr bool IsHtmlWhitespace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    }
    constexpr bool IsCssWhitespace(wchar_t c) { return IsHtmlWhitespace(c); }
    constexpr bool IsIpLineEnd(wchar_t c) { return c == L'\n' || c == L'\r'; }
    constexpr bool IsIpWhitespace(wchar_t c) { return c == L' ' || c == L'\t' || IsIpLineEnd(c); }
    // White space inside one line of an IP format: space and tab.
    constexpr bool IsIpBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

    constexpr wchar_t FoldAsciiCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
    constexpr char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    std::wstring_view TrimHtmlWhitespace(std::wstring_view text);
    std::string_view TrimHtmlWhitespace(std::string_view text);
    std::wstring_view TrimCssWhitespace(std::wstring_view text);
    std::wstring_view TrimIpWhitespace(std::wstring_view text);
    std::wstring_view TrimIpBlanks(std::wstring_view text);

    std::wstring ToAsciiLower(std::wstring_view text);
    std::string ToAsciiLower(std::string_view text);
    bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
    bool StartsWithAsciiNoCase(std::wstring_view text, std::wstring_view prefix);
    bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix);

    // Whether name is one of names, exactly.
    bool IsOneOf(std::wstring_view name, std::initializer_list<std::wstring_view> names);
}
