/*
 * Answers lookups of CSS values by selector and property from rules read out of a style sheet
 * file. LoadFromFile parses into a copy and swaps it in, so a failed read leaves the rules as they
 * were; GetValue finds a rule by exact or normalized selector, and GetWidth and
 * GetHorizontalAlignment parse the value it returns. Every method catches all exceptions and
 * answers false, an empty string or nullopt.
 */
#include <HtmlToIp/CssParser.h>

#include "css/CssSheetParser.h"
#include "css/CssValues.h"
#include "css/StyleSheetFile.h"

#include <new>

namespace HtmlToIp
{
    CssParser::CssParser() = default;
    CssParser::~CssParser() = default;

    bool CssParser::LoadFromFile(const std::wstring& path)
    {
        try
        {
            const std::optional<std::wstring> text = detail::ReadStyleSheetFile(path);
            if (!text)
                return false;
            // Read into a copy so that running out of memory half-way leaves
            // the rules as they were.
            CssParser staging(*this);
            // The copy starts with the rules already loaded, so the new sheet is merged into them;
            // the swap commits only once parsing has finished.
            detail::ParseStyleSheet(*text, staging);
            rules.swap(staging.rules);
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

    std::wstring CssParser::GetValue(const std::wstring& selector, const std::wstring& property) const
    {
        try
        {
            // The exact text is tried first; only on a miss is it normalized (white space runs
            // made one blank, comments dropped), so ".a   .b" finds a rule stored as ".a .b". When
            // normalizing changes nothing or leaves nothing, the second lookup is skipped.
            auto rule = rules.find(selector);
            if (rule == rules.end())
            {
                const std::wstring normalized = detail::NormalizeSelectorText(selector);
                if (normalized.empty() || normalized == selector)
                    return {};
                rule = rules.find(normalized);
                if (rule == rules.end())
                    return {};
            }
            // Property names match lower-cased, except custom properties starting with "--", which
            // stay as written.
            const auto value = rule->second.find(detail::NormalizePropertyName(property));
            return value == rule->second.end() ? std::wstring() : value->second;
        }
        catch (...)
        {
            return {};
        }
    }

    std::optional<double> CssParser::GetWidth(const std::wstring& selector) const
    {
        try
        {
            const std::wstring value = GetValue(selector, L"width");
            // A missing rule or property gives an empty value, answered with nullopt before any
            // parsing.
            return value.empty() ? std::nullopt : detail::ParseCssWidth(value);
        }
        catch (...)
        {
            return std::nullopt;
        }
    }

    std::optional<HorizontalAlignment> CssParser::GetHorizontalAlignment(const std::wstring& selector) const
    {
        try
        {
            const std::wstring value = GetValue(selector, L"text-align");
            return value.empty() ? std::nullopt : detail::ParseTextAlign(value);
        }
        catch (...)
        {
            return std::nullopt;
        }
    }
}
