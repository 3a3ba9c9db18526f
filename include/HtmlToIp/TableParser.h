#pragma once
// Turns an HTML table into an IpTable (rules in docs/tables.md). Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>

#include <string>

namespace HtmlToIp
{
    class CssParser;

    class HTMLTOIP_API TableParser
    {
    public:
        // css may be null; it is not owned and must outlive the parser.
        explicit TableParser(const CssParser* css);
        ~TableParser();
        TableParser(const TableParser&) = delete;
        TableParser& operator=(const TableParser&) = delete;

        IpTable Parse(const std::wstring& html) const;

    private:
        const CssParser* cssParser;
    };
}
