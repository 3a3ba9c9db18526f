/*
 * Turns a quantity's stored text into display text. It parses the text as a plain ASCII decimal,
 * then looks up the quantity's unit category and SI factor in a conversion map. It then either
 * scales the value by the category's display mapping and rounds it with FormatFixed, or shows the
 * SI value with the SI unit from a fixed table. An unknown quantity keeps its written text. All
 * number conversion goes through std::from_chars and std::to_chars, so no locale enters.
 */
#include "picture/QuantityFormatter.h"

#include "common/AsciiText.h"
#include "common/ConversionMap.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace HtmlToIp::detail
{
    namespace
    {
        // Each char becomes the wchar_t of the same value; the callers here pass only to_chars
        // output, which is ASCII.
        std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

        // Only a to z change; any other character, including non-ASCII letters, is kept, so
        // lookups are otherwise exact.
        std::wstring UpperAscii(std::wstring_view text)
        {
            std::wstring upper(text);
            for (wchar_t& c : upper)
                if (c >= L'a' && c <= L'z')
                    c = static_cast<wchar_t>(c - L'a' + L'A');
            return upper;
        }

        // Shortest text that reads back as the same double.
        std::wstring ShortestText(double value)
        {
            std::array<char, 64> buffer{};
            // Without a format, to_chars writes the shortest text that round-trips; 64 chars hold
            // any double, and an error still gives an empty text.
            const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
            if (ec != std::errc())
                return {};
            return Widen(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
        }

        std::wstring WithUnit(std::wstring number, std::wstring_view unit)
        {
            // A dimensionless category has an empty unit and so gets no trailing blank: "0.5"
            // stays "0.5".
            if (!unit.empty())
            {
                number += L' ';
                number += unit;
            }
            return number;
        }

        // SI units of the unit categories, in the ASCII spelling that display
        // units use ("m2", "degC").
        constexpr std::pair<std::wstring_view, std::wstring_view> kSiUnits[] = {
            {L"TC_COEFF", L""},
            {L"TC_CRACK_L", L"m"},
            {L"TC_F_LL", L"Pa"},
            {L"TC_RATIO", L""},
            {L"TC_RFAREA", L"m2"},
            {L"TC_RFAREA__M", L"m2/m"},
            {L"TC_STRAIN", L""},
            {L"TD_A", L"rad"},
            {L"TG_A", L"rad"},
            {L"TG_L", L"m"},
            {L"TL_F", L"N"},
            {L"TL_FL", L"Nm"},
            {L"TL_F_L", L"N/m"},
            {L"TP_L", L"m"},
            {L"TP_LL", L"m2"},
            {L"TP_LLL", L"m3"},
            {L"TP_LLLL", L"m4"},
            {L"TP_SECTION_FACTOR_1__L", L"1/m"},
            {L"TS_F_LL", L"N/m2"},
            {L"T_DA_GL", L"rad/m"},
            {L"T_DL_GL", L"m/m"},
            {L"T_F_LL", L"Pa"},
            {L"T_G", L"kg"},
            {L"T_L", L"m"},
            {L"T_M__S2", L"m/s2"},
            {L"T_RF_RESLL", L"m2"},
            {L"T_RF_RESLLLL", L"m4"},
            {L"T_STAGE_TIME", L"s"},
            {L"T_TEMP", L"degC"},
            {L"T_W_LLL", L"N/m3"},
        };
    }

    std::optional<double> ParseQuantityValue(std::wstring_view text)
    {
        text = TrimIpWhitespace(text);
        // from_chars rejects a leading plus sign, so one is dropped here after trimming.
        if (!text.empty() && text.front() == L'+')
            text.remove_prefix(1);
        // The 512-character cap bounds the ASCII copy; longer text is not a number here.
        if (text.empty() || text.size() > 512)
            return std::nullopt;
        std::string ascii;
        ascii.reserve(text.size());
        for (const wchar_t c : text)
        {
            // Unsigned, so the test holds whatever the width and signedness of wchar_t.
            if (static_cast<std::uint32_t>(c) > 0x7F)
                return std::nullopt;
            ascii.push_back(static_cast<char>(c));
        }
        double value = 0.0;
        const char* const first = ascii.data();
        const char* const last = first + ascii.size();
        // end != last rejects trailing text such as "4 m"; a value out of double range fails
        // through ec.
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    std::wstring FormatFixed(double value, int decimals)
    {
        if (!std::isfinite(value))
            return {};
        decimals = std::clamp(decimals, 0, kMaxDisplayDecimals);

        // 15 significant digits drop the binary noise of the stored value and
        // of the unit factor; rounding then works on the decimal digits.
        constexpr int kSignificant = 15;
        std::array<char, 64> buffer{};
        // The value goes out in scientific form with 15 significant digits, e.g. 2.675 gives
        // "2.67500000000000e+00", so digits is "267500000000000" and the exponent is 0.
        const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                             std::chars_format::scientific, kSignificant - 1);
        if (ec != std::errc())
            return {};
        const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        const std::size_t exponentAt = scientific.find('e');
        std::string digits;
        for (const char c : scientific.substr(0, exponentAt))
            if (c != '.')
                digits.push_back(c);
        // digits[i] has the weight 10^(exponent - i).
        int exponent = std::atoi(std::string(scientific.substr(exponentAt + 1)).c_str());

        // kept counts the digits down to the last decimal shown; for 2.675 with 2 decimals it is 0
        // + 2 + 1 = 3, and digits[3] is '5', so the result rounds up to "268".
        const int kept = exponent + decimals + 1;
        // A negative kept means the value lies below the first digit that rounding could reach:
        // 0.0009 with 2 decimals has exponent -4 and kept -1, and shows "0.00".
        if (kept < 0)
        {
            digits.clear();
        }
        else if (kept < static_cast<int>(digits.size()))
        {
            const bool roundUp = digits[static_cast<std::size_t>(kept)] >= '5';
            digits.resize(static_cast<std::size_t>(kept));
            if (roundUp)
            {
                // The carry runs left through nines. For 9.996 with 2 decimals, "999" becomes
                // "000", and a '1' is prepended with the exponent raised to 1, giving "10.00".
                // With kept 0 the loop is skipped: 0.006 becomes digit '1' at weight -2, "0.01".
                int i = kept - 1;
                for (; i >= 0; --i)
                {
                    if (digits[static_cast<std::size_t>(i)] == '9')
                    {
                        digits[static_cast<std::size_t>(i)] = '0';
                    }
                    else
                    {
                        ++digits[static_cast<std::size_t>(i)];
                        break;
                    }
                }
                if (i < 0)
                {
                    digits.insert(digits.begin(), '1');
                    ++exponent;
                }
            }
        }

        // Weights outside the kept digits, such as trailing decimals or integer places above a
        // short mantissa, read as '0'.
        auto digitOfWeight = [&](int weight) -> char {
            const int index = exponent - weight;
            if (index < 0 || index >= static_cast<int>(digits.size()))
                return '0';
            return digits[static_cast<std::size_t>(index)];
        };

        std::wstring text;
        // Starting at max(exponent, 0) gives values below one a leading "0".
        for (int weight = std::max(exponent, 0); weight >= 0; --weight)
            text.push_back(static_cast<wchar_t>(digitOfWeight(weight)));
        if (decimals > 0)
        {
            text.push_back(L'.');
            for (int weight = -1; weight >= -decimals; --weight)
                text.push_back(static_cast<wchar_t>(digitOfWeight(weight)));
        }
        // The minus sign is added only when a shown digit is nonzero, so -0.001 with 2 decimals
        // reads "0.00".
        const bool isZero = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L'0' || c == L'.'; });
        if (value < 0 && !isZero)
            text.insert(text.begin(), L'-');
        return text;
    }

    std::optional<std::wstring> FormatQuantity(std::wstring_view quantity,
                                               std::wstring_view valueText,
                                               const UnitMappings& mappings,
                                               const ConversionMap& conversions)
    {
        const std::optional<double> value = ParseQuantityValue(valueText);
        if (!value)
            return std::nullopt;
        // The written text keeps any leading '+' because only blanks are trimmed here.
        const std::wstring_view written = TrimIpWhitespace(valueText);

        const auto conversion = conversions.find(UpperAscii(TrimIpWhitespace(quantity)));
        if (conversion == conversions.end())
            return std::wstring(written);
        // Each conversion entry maps a quantity name to its category key and its factor to SI.
        const std::wstring& categoryKey = conversion->second.first;
        const double toSi = conversion->second.second;
        const double siValue = *value * toSi;

        const auto mapping = mappings.find(categoryKey);
        if (mapping != mappings.end())
        {
            const UnitDisplayInfo& display = mapping->second;
            const double shown = siValue * display.factor;
            // A display value that overflows falls through to the SI display below.
            if (std::isfinite(shown))
                return WithUnit(FormatFixed(shown, display.decimals), display.unit);
        }

        // With factor 1 the written spelling stays, e.g. "1000.0" rather than "1000". Otherwise
        // the SI value is shown as its shortest round-trip text, unless it is infinite, in which
        // case the written text is shown.
        std::wstring siText = toSi == 1.0 || !std::isfinite(siValue) ? std::wstring(written) : ShortestText(siValue);
        return WithUnit(std::move(siText), SiUnitOfCategory(categoryKey));
    }

    std::optional<std::wstring> FormatQuantity(std::wstring_view quantity,
                                               std::wstring_view valueText,
                                               const UnitMappings& mappings)
    {
        return FormatQuantity(quantity, valueText, mappings, BuiltInConversionMap());
    }

    std::wstring_view SiUnitOfCategory(std::wstring_view categoryKey)
    {
        // This is a linear, case-sensitive search of the fixed table; the first matching key wins.
        for (const auto& [key, unit] : kSiUnits)
            if (key == categoryKey)
                return unit;
        return {};
    }
}
