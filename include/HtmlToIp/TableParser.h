#pragma once
/// @file
/// Turns an HTML table into an IpTable (rules in docs/tables.md). Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>

#include <string>

namespace HtmlToIp
{
    class CssParser;

    /// Turns the markup of a table into a table record.
    class HTMLTOIP_API TableParser
    {
    public:
        /// A parser styling cell text with css, which may be null; it is not
        /// owned and must outlive the parser.
        explicit TableParser(const CssParser* css);
        /// Destroys the parser.
        ~TableParser();
        TableParser(const TableParser&) = delete;
        TableParser& operator=(const TableParser&) = delete;

        /// The table in html (its first table element); a default table when there is none.
        [[nodiscard]] IpTable Parse(const std::wstring& html) const;

    private:
        const CssParser* cssParser;
    };
}
