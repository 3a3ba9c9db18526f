#pragma once
/// @file
/// Reading the inline markup of IP text (docs/ip-text-markup.md): the text of
/// paragraphs, headings, list items and table cells, with its line breaks,
/// escapes and character formatting.

#include <HtmlToIp/Export.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace HtmlToIp
{
    /// A character format of IP text.
    enum class IpTextStyle : std::int32_t
    {
        Bold,        ///< {b}...{/b}
        Italic,      ///< {i}...{/i}
        Underline,   ///< {u}...{/u}
        Subscript,   ///< {sub}...{/sub}
        Superscript, ///< {sup}...{/sup}
    };

    /// A formatted range [begin, end) of the plain text.
    struct IpStyledRange
    {
        IpTextStyle style = IpTextStyle::Bold; ///< Its format.
        std::size_t begin = 0;                 ///< Its first character in the plain text.
        std::size_t end = 0;                   ///< One past its last character.
    };

    /// IP text taken apart: the plain characters and the ranges formatted.
    struct IpDecodedText
    {
        /// The text without markup; a line feed is a line break.
        std::wstring plain;
        /// Properly nested ranges, in the order they open (an outer range before the ranges inside it).
        std::vector<IpStyledRange> ranges;
    };

    /// Takes ipText apart into decoded. False, with decoded empty, when the
    /// markup is malformed (or memory runs out).
    [[nodiscard]] HTMLTOIP_API bool DecodeIpText(const std::wstring& ipText, IpDecodedText& decoded) noexcept;
}
