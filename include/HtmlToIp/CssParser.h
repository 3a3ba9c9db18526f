#pragma once
/// @file
/// A style-sheet parser: reads a CSS file into rules keyed by selector and
/// answers property queries. Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/Types.h>

#include <map>
#include <optional>
#include <string>

namespace HtmlToIp
{
    /// Style rules read from CSS files, and the answers the converter asks of them.
    class HTMLTOIP_API CssParser
    {
    public:
        /// A parser without rules.
        CssParser();
        /// Destroys the parser.
        ~CssParser();

        /// A parser with a copy of other's rules.
        HTMLTOIP_HEADER_API CssParser(const CssParser& other) : rules(other.rules) {}
        /// Copies other's rules.
        HTMLTOIP_HEADER_API CssParser& operator=(const CssParser& other)
        {
            if (this != &other)
                rules = other.rules;
            return *this;
        }

        /// Reads the sheet at path, adding its rules to those already held
        /// (a later declaration overrides an earlier one property by property).
        /// False when the file cannot be read; true otherwise, whatever its syntax.
        [[nodiscard]] bool LoadFromFile(const std::wstring& path);

        /// The declared value of property (any letter case) for the rule whose
        /// selector is exactly selector; empty when there is none.
        [[nodiscard]] std::wstring GetValue(const std::wstring& selector, const std::wstring& property) const;

        /// The width property as a number: px, % and plain numbers.
        [[nodiscard]] std::optional<double> GetWidth(const std::wstring& selector) const;

        /// The text-align property: left, center, right or justify in any letter case.
        [[nodiscard]] std::optional<HorizontalAlignment> GetHorizontalAlignment(const std::wstring& selector) const;

        /// Selector to property name (lower case) to value.
        std::map<std::wstring, std::map<std::wstring, std::wstring>> rules;
    };
}
