#pragma once
// A style-sheet parser: reads a CSS file into rules keyed by selector and
// answers property queries. Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/Types.h>

#include <map>
#include <optional>
#include <string>

namespace HtmlToIp
{
    class HTMLTOIP_API CssParser
    {
    public:
        CssParser();
        ~CssParser();

        HTMLTOIP_HEADER_API CssParser(const CssParser& other) : rules(other.rules) {}
        HTMLTOIP_HEADER_API CssParser& operator=(const CssParser& other)
        {
            if (this != &other)
                rules = other.rules;
            return *this;
        }

        // Reads the sheet at path, adding its rules to those already held
        // (a later declaration overrides an earlier one property by property).
        // False when the file cannot be read; true otherwise, whatever its syntax.
        bool LoadFromFile(const std::wstring& path);

        // The declared value of property (any letter case) for the rule whose
        // selector is exactly selector; empty when there is none.
        std::wstring GetValue(const std::wstring& selector, const std::wstring& property) const;

        // The width property as a number: px, % and plain numbers.
        std::optional<double> GetWidth(const std::wstring& selector) const;

        // The text-align property: left, center, right or justify in any letter case.
        std::optional<HorizontalAlignment> GetHorizontalAlignment(const std::wstring& selector) const;

        // Selector to property name (lower case) to value.
        std::map<std::wstring, std::map<std::wstring, std::wstring>> rules;
    };
}
