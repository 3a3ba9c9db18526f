/*
 * Loads style sheets into rules and answers single-property lookups, with each public method
 * wrapped in PublicCall so that failures, including thrown ones, come back as false, an empty
 * string or nullopt. LoadFromFile parses the sheet into a copy of the current rules and swaps it
 * in only once parsing has finished. GetWidth and GetHorizontalAlignment both read through
 * GetValue and only parse its text.
 */
#include <HtmlToIp/CssParser.h>

#include "css/CssSheetParser.h"
#include "css/CssValues.h"
#include "css/StyleSheetFile.h"
#include "facade/PublicCall.h"

namespace HtmlToIp
{
    using namespace detail;

    CssParser::CssParser() = default;
    CssParser::~CssParser() = default;

    bool CssParser::LoadFromFile(const std::wstring& path)
    {
        // A failed read gives false without touching rules, and so does any exception, including
        // std::bad_alloc, caught by PublicCall.
        return PublicCall(
            [&] {
                const Result<std::wstring> text = ReadStyleSheetFile(platform::SystemFileSystem(), path);
                if (!text)
                    return false;
                // Read into a copy so that running out of memory half-way
                // leaves the rules as they were.
                StyleRules staging = rules;
                ParseStyleSheet(*text, staging);
                rules.swap(staging);
                return true;
            },
            [](const Error&) { return false; });
    }

    std::wstring CssParser::GetValue(const std::wstring& selector, const std::wstring& property) const
    {
        return PublicCall(
            [&] {
                auto rule = rules.find(selector);
                if (rule == rules.end())
                {
                    // The selector text as given is tried first, and its normalized form only on a
                    // miss.
                    const std::wstring normalized = NormalizeSelectorText(selector);
                    // A normalized form equal to the input would only repeat the failed search,
                    // and an empty one counts as no selector, so both give an empty result.
                    if (normalized.empty() || normalized == selector)
                        return std::wstring();
                    rule = rules.find(normalized);
                    if (rule == rules.end())
                        return std::wstring();
                }
                // Selectors are matched as given, then normalized, but property names are always
                // normalized before the lookup.
                const auto value = rule->second.find(NormalizePropertyName(property));
                return value == rule->second.end() ? std::wstring() : value->second;
            },
            [](const Error&) { return std::wstring(); });
    }

    std::optional<double> CssParser::GetWidth(const std::wstring& selector) const
    {
        return PublicCall(
            [&] {
                const std::wstring value = GetValue(selector, L"width");
                // An empty value means the property is absent or set to nothing. Any other text is
                // left to ParseCssWidth, which may still give nullopt.
                return value.empty() ? std::nullopt : ParseCssWidth(value);
            },
            [](const Error&) { return std::optional<double>(); });
    }

    std::optional<HorizontalAlignment> CssParser::GetHorizontalAlignment(const std::wstring& selector) const
    {
        return PublicCall(
            [&] {
                const std::wstring value = GetValue(selector, L"text-align");
                return value.empty() ? std::nullopt : ParseTextAlign(value);
            },
            [](const Error&) { return std::optional<HorizontalAlignment>(); });
    }
}
