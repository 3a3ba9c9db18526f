#pragma once
// Turns an HTML fragment into a paragraph of IP text. Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>

#include <string>

namespace HtmlToIp
{
    class CssParser;

    class HTMLTOIP_API TextParser
    {
    public:
        // css may be null; it is not owned and must outlive the parser.
        explicit TextParser(const CssParser* css);

        HTMLTOIP_HEADER_API TextParser& operator=(const TextParser& other)
        {
            cssParser = other.cssParser;
            return *this;
        }
        HTMLTOIP_HEADER_API TextParser& operator=(TextParser&& other) noexcept
        {
            cssParser = other.cssParser;
            return *this;
        }

        IpParagraph Parse(const std::wstring& html) const;

    private:
        const CssParser* cssParser;
    };
}
