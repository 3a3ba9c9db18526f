#pragma once
/// @file
/// Turns an HTML fragment into a paragraph of IP text. Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>

#include <string>

namespace HtmlToIp
{
    class CssParser;

    /// Turns HTML into a paragraph in IP text markup (docs/ip-text-markup.md).
    class HTMLTOIP_API TextParser
    {
    public:
        /// A parser styling text with css, which may be null; it is not owned
        /// and must outlive the parser.
        explicit TextParser(const CssParser* css);

        /// Uses other's style sheet.
        HTMLTOIP_HEADER_API TextParser& operator=(const TextParser& other)
        {
            cssParser = other.cssParser;
            return *this;
        }
        /// Uses other's style sheet.
        HTMLTOIP_HEADER_API TextParser& operator=(TextParser&& other) noexcept
        {
            cssParser = other.cssParser;
            return *this;
        }

        /// The text of html as one paragraph of IP text.
        [[nodiscard]] IpParagraph Parse(const std::wstring& html) const;

    private:
        const CssParser* cssParser;
    };
}
