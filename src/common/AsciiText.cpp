/*
 * Implements the text helpers through three templates shared by wide and narrow overloads: Lower
 * copies and folds, EqualNoCase compares folded characters, and Trim strips a predicate's
 * characters from both ends. Each public function only picks a template and a white-space rule, so
 * the HTML, CSS and IP variants differ only in the predicate passed.
 */
#include "common/AsciiText.h"

#include <algorithm>

namespace HtmlToIp::detail
{
    namespace
    {
        template <typename Char>
        std::basic_string<Char> Lower(std::basic_string_view<Char> text)
        {
            // Non-ASCII characters pass through unchanged; only A to Z become a to z.
            std::basic_string<Char> out(text);
            for (Char& c : out)
                c = FoldAsciiCase(c);
            return out;
        }

        template <typename Char>
        bool EqualNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
        {
            // Checking sizes first keeps std::equal from reading past the end of b.
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](Char x, Char y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
        }

        template <typename Char, typename IsSpace>
        std::basic_string_view<Char> Trim(std::basic_string_view<Char> text, IsSpace isSpace)
        {
            // The result is a view into the caller's text, so that text must outlive it; input
            // made only of trimmed characters gives an empty view.
            while (!text.empty() && isSpace(text.front()))
                text.remove_prefix(1);
            while (!text.empty() && isSpace(text.back()))
                text.remove_suffix(1);
            return text;
        }
    }

    std::wstring_view TrimHtmlWhitespace(std::wstring_view text)
    {
        return Trim(text, [](wchar_t c) { return IsHtmlWhitespace(c); });
    }
    std::string_view TrimHtmlWhitespace(std::string_view text)
    {
        return Trim(text, [](char c) { return IsHtmlWhitespace(c); });
    }
    std::wstring_view TrimCssWhitespace(std::wstring_view text) { return Trim(text, IsCssWhitespace); }
    std::wstring_view TrimIpWhitespace(std::wstring_view text) { return Trim(text, IsIpWhitespace); }
    std::wstring_view TrimIpBlanks(std::wstring_view text) { return Trim(text, IsIpBlank); }

    std::wstring ToAsciiLower(std::wstring_view text) { return Lower(text); }
    std::string ToAsciiLower(std::string_view text) { return Lower(text); }

    bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) { return EqualNoCase(a, b); }

    bool StartsWithAsciiNoCase(std::wstring_view text, std::wstring_view prefix)
    {
        // An empty prefix always matches; a text shorter than the prefix gives false.
        return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
    }
    bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
    }

    bool IsOneOf(std::wstring_view name, std::initializer_list<std::wstring_view> names)
    {
        // The comparison is exact and case-sensitive: "Div" does not match "div".
        return std::find(names.begin(), names.end(), name) != names.end();
    }
}
