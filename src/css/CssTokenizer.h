#pragma once
// Splits style-sheet text into tokens the way CSS Syntax Level 3 does:
// comments vanish, strings and escapes are whole tokens, a string broken by a
// line end becomes a bad-string token. Works in one pass, linear in the text.

#include "common/AsciiText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    enum class CssTokenType : std::uint8_t
    {
        Ident,
        Function,      // name followed by "("; opens a parenthesised block
        AtKeyword,
        Hash,
        String,
        BadString,
        Url,
        BadUrl,
        Delim,
        Number,
        Percentage,
        Dimension,
        Whitespace,
        Cdo,           // "<!--"
        Cdc,           // "-->"
        Colon,
        Semicolon,
        Comma,
        LeftSquare,
        RightSquare,
        LeftParen,
        RightParen,
        LeftCurly,
        RightCurly,
        EndOfFile,
    };

    struct CssToken
    {
        CssTokenType type = CssTokenType::EndOfFile;
        // A comment stood right before this token (nothing in between).
        bool afterComment = false;
        // The token's characters in CssTokenizer::Source().
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    class CssTokenizer
    {
    public:
        // Keeps its own copy of text with line ends (CRLF, CR, form feed)
        // made LF and NUL made U+FFFD.
        explicit CssTokenizer(std::wstring_view text);

        CssToken Next();

        std::wstring_view Source() const { return text_; }
        std::wstring_view TextOf(const CssToken& token) const
        {
            return std::wstring_view(text_).substr(token.begin, token.end - token.begin);
        }

    private:
        wchar_t At(std::size_t pos) const { return pos < text_.size() ? text_[pos] : L'\0'; }
        bool IsValidEscape(std::size_t pos) const;
        bool StartsIdentSequence(std::size_t pos) const;
        bool StartsNumber(std::size_t pos) const;
        bool SkipComments();
        void ConsumeEscape();
        void ConsumeName();
        void ConsumeNumber();
        CssTokenType ConsumeNumeric();
        CssTokenType ConsumeIdentLike();
        CssTokenType ConsumeString(wchar_t quote);
        CssTokenType ConsumeUrl();
        void ConsumeBadUrlRemnants();

        std::wstring text_;
        std::size_t pos_ = 0;
    };

    // The value of an identifier-like token's name with its escapes resolved
    // ("col\6f r" gives "color"). For Function tokens pass the name without "(",
    // for AtKeyword and Hash tokens the text after "@" or "#".
    std::wstring DecodeCssName(std::wstring_view raw);
}
