/*
 * Reads the few CSS values the converter interprets: a length made of a number and an optional
 * "px" or "%" unit, and a text-align keyword. ParseCssLength first measures the CSS number by hand
 * with CssNumberLength. It then checks that whatever follows is an accepted unit, and only after
 * that converts the number with std::from_chars. ParseCssWidth keeps that number and drops the
 * unit.
 */
#include "css/CssValues.h"

#include "common/AsciiText.h"
#include "css/CssTokenizer.h"

#include <charconv>
#include <string>
#include <system_error>

namespace HtmlToIp::detail
{
    using namespace std::string_view_literals;

    namespace
    {
        bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

        // Length of the CSS number at the start of text (sign, digits,
        // fraction, exponent); 0 when there is none.
        std::size_t CssNumberLength(std::wstring_view text)
        {
            std::size_t pos = 0;
            if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
                ++pos;
            const std::size_t digitsStart = pos;
            while (pos < text.size() && IsDigit(text[pos]))
                ++pos;
            bool anyDigits = pos > digitsStart;
            // A dot counts only when a digit follows it. In "5.px" the number ends after "5" and
            // ".px" is left as the unit, which is refused, while ".5" is read whole.
            if (pos + 1 < text.size() && text[pos] == L'.' && IsDigit(text[pos + 1]))
            {
                ++pos;
                while (pos < text.size() && IsDigit(text[pos]))
                    ++pos;
                anyDigits = true;
            }
            // A sign alone, or a dot with no digit after it, gives 0, so the caller has no number
            // to read.
            if (!anyDigits)
                return 0;
            // An exponent is taken only with at least one digit. In "1em" the "e" is followed by
            // "m", so the number ends at "1" and "em" becomes the unit, which ParseCssLength
            // refuses.
            if (pos < text.size() && (text[pos] == L'e' || text[pos] == L'E'))
            {
                std::size_t exponent = pos + 1;
                if (exponent < text.size() && (text[exponent] == L'+' || text[exponent] == L'-'))
                    ++exponent;
                if (exponent < text.size() && IsDigit(text[exponent]))
                {
                    pos = exponent;
                    while (pos < text.size() && IsDigit(text[pos]))
                        ++pos;
                }
            }
            return pos;
        }
    }

    std::optional<double> ParseCssWidth(std::wstring_view value)
    {
        const std::optional<CssLength> length = ParseCssLength(value);
        return length ? std::optional<double>(length->value) : std::nullopt;
    }

    std::optional<CssLength> ParseCssLength(std::wstring_view value)
    {
        value = TrimCssWhitespace(value);
        const std::size_t length = CssNumberLength(value);
        if (length == 0)
            return std::nullopt;
        const std::wstring_view unit = value.substr(length);
        // Only "px" is compared without case, so "10PX" gives Px. An empty unit means a plain
        // number.
        if (!unit.empty() && unit != L"%"sv && !EqualsAsciiNoCase(unit, L"px"sv))
            return std::nullopt;

        // The number is ASCII by construction; from_chars takes no "+" sign.
        std::string number;
        number.reserve(length);
        // Narrowing each wide character keeps its value, because the measured span holds only
        // signs, digits, '.', 'e' and 'E'.
        for (wchar_t c : value.substr(0, length))
            number.push_back(static_cast<char>(c));
        const char* first = number.data();
        if (*first == '+')
            ++first;
        double result = 0.0;
        const auto [end, error] = std::from_chars(first, number.data() + number.size(), result);
        // A value beyond the range of double sets an error here and gives no length. The end check
        // requires from_chars to have used the whole measured number.
        if (error != std::errc() || end != number.data() + number.size())
            return std::nullopt;
        return CssLength{result, unit.empty() ? CssLengthUnit::Number
                                 : unit == L"%"sv ? CssLengthUnit::Percent
                                                : CssLengthUnit::Px};
    }

    std::optional<HorizontalAlignment> ParseTextAlign(std::wstring_view value)
    {
        value = TrimCssWhitespace(value);
        // Each keyword must match the whole trimmed value, so the order of the checks does not
        // matter.
        if (EqualsAsciiNoCase(value, L"left"sv))
            return HorizontalAlignment::Left;
        if (EqualsAsciiNoCase(value, L"center"sv))
            return HorizontalAlignment::Center;
        if (EqualsAsciiNoCase(value, L"right"sv))
            return HorizontalAlignment::Right;
        if (EqualsAsciiNoCase(value, L"justify"sv))
            return HorizontalAlignment::Justify;
        return std::nullopt;
    }
}
