/*
 * Turns style-sheet text into a sequence of typed tokens. Each token is a begin/end range in a
 * preprocessed copy of the text. The constructor normalises line ends and NUL once, so later
 * checks only look for LF. Next skips comments and dispatches on the first character to Consume
 * helpers, which share the single cursor pos_, advance it and return the token type. At yields NUL
 * past the end, and preprocessing replaced every real NUL, so lookahead never reads out of range.
 * DecodeCssName works on its own, resolving escapes in a name token's text after tokenizing.
 */
#include "css/CssTokenizer.h"

#include "common/Unicode.h"

namespace HtmlToIp::detail
{
    namespace
    {
        bool IsHexDigit(wchar_t c)
        {
            return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        }

        // Only meant for characters IsHexDigit accepted: 'c' gives 12, 'F' gives 15.
        unsigned HexValue(wchar_t c)
        {
            if (c >= L'0' && c <= L'9')
                return static_cast<unsigned>(c - L'0');
            if (c >= L'a' && c <= L'f')
                return static_cast<unsigned>(c - L'a' + 10);
            return static_cast<unsigned>(c - L'A' + 10);
        }

        bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
        bool IsNewline(wchar_t c) { return c == L'\n'; }

        // Any code unit at or above 0x80 counts, so non-ASCII letters can start names, as can each
        // half of a surrogate pair where wchar_t is 16 bits.
        bool IsIdentStart(wchar_t c)
        {
            return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' ||
                   static_cast<std::uint32_t>(c) >= 0x80;
        }

        bool IsIdentChar(wchar_t c) { return IsIdentStart(c) || IsDigit(c) || c == L'-'; }

        // Tab, LF, 0x0C and 0x0D fall outside these ranges. These characters are checked only to
        // reject an unquoted url.
        bool IsNonPrintable(wchar_t c)
        {
            const auto u = static_cast<std::uint32_t>(c);
            return u <= 0x08 || u == 0x0B || (u >= 0x0E && u <= 0x1F) || u == 0x7F;
        }

        // "a\r\nb" becomes "a\nb", so a CRLF counts as one line end. Token offsets refer to this
        // output, so they can fall short of input positions after any collapsed CRLF.
        std::wstring Preprocess(std::wstring_view text)
        {
            std::wstring out;
            out.reserve(text.size());
            for (std::size_t i = 0; i < text.size(); ++i)
            {
                const wchar_t c = text[i];
                if (c == L'\r')
                {
                    out.push_back(L'\n');
                    if (i + 1 < text.size() && text[i + 1] == L'\n')
                        ++i;
                }
                else if (c == L'\f')
                    out.push_back(L'\n');
                else if (c == L'\0')
                    out.push_back(static_cast<wchar_t>(0xFFFD));
                else
                    out.push_back(c);
            }
            return out;
        }
    }

    CssTokenizer::CssTokenizer(std::wstring_view text) : text_(Preprocess(text)) {}

    // pos is where the backslash would be. A backslash followed by a line end, or standing last,
    // is not an escape.
    bool CssTokenizer::IsValidEscape(std::size_t pos) const
    {
        return pos < text_.size() && text_[pos] == L'\\' && pos + 1 < text_.size() &&
               !IsNewline(text_[pos + 1]);
    }

    bool CssTokenizer::StartsIdentSequence(std::size_t pos) const
    {
        const wchar_t c = At(pos);
        if (c == L'-')
        {
            const wchar_t next = At(pos + 1);
            // "-" starts an identifier before a name start, another "-" (as in "--x") or an
            // escape. "-5" and "- " do not.
            return (pos + 1 < text_.size() && (IsIdentStart(next) || next == L'-')) ||
                   IsValidEscape(pos + 1);
        }
        if (pos < text_.size() && IsIdentStart(c))
            return true;
        return IsValidEscape(pos);
    }

    bool CssTokenizer::StartsNumber(std::size_t pos) const
    {
        wchar_t c = At(pos);
        if (c == L'+' || c == L'-')
        {
            ++pos;
            c = At(pos);
        }
        if (pos < text_.size() && IsDigit(c))
            return true;
        // ".5" and "+.5" start numbers, while "." or "+." followed by a non-digit do not.
        return c == L'.' && pos + 1 < text_.size() && IsDigit(At(pos + 1));
    }

    bool CssTokenizer::SkipComments()
    {
        bool skipped = false;
        while (At(pos_) == L'/' && At(pos_ + 1) == L'*' && pos_ + 1 < text_.size())
        {
            const std::size_t close = text_.find(L"*/", pos_ + 2);
            pos_ = close == std::wstring::npos ? text_.size() : close + 2;
            skipped = true;
        }
        return skipped;
    }

    // Only advances past the escape. Up to six hex digits plus one following white-space character
    // belong to it, so in "\6f r" it consumes "6f " and stops at "r". Any other character is taken
    // alone.
    void CssTokenizer::ConsumeEscape()
    {
        // pos_ is just past the backslash.
        if (pos_ >= text_.size())
            return;
        if (IsHexDigit(text_[pos_]))
        {
            for (int digits = 0; digits < 6 && pos_ < text_.size() && IsHexDigit(text_[pos_]); ++digits)
                ++pos_;
            if (pos_ < text_.size() && IsCssWhitespace(text_[pos_]))
                ++pos_;
            return;
        }
        ++pos_;
    }

    // Stops at the first character that is neither a name character nor a valid escape, so "a\"
    // followed by a line end stops before the backslash.
    void CssTokenizer::ConsumeName()
    {
        while (pos_ < text_.size())
        {
            if (IsIdentChar(text_[pos_]))
                ++pos_;
            else if (IsValidEscape(pos_))
            {
                ++pos_;
                ConsumeEscape();
            }
            else
                break;
        }
    }

    // Reads a sign, digits, a fraction only if a digit follows the dot, and an exponent only if a
    // digit follows "e" or its sign. "1e5" is one number, but in "1em" the "e" is left for the
    // unit.
    void CssTokenizer::ConsumeNumber()
    {
        if (At(pos_) == L'+' || At(pos_) == L'-')
            ++pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        if (At(pos_) == L'.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))
        {
            pos_ += 2;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
        }
        if (At(pos_) == L'e' || At(pos_) == L'E')
        {
            const wchar_t next = At(pos_ + 1);
            if (pos_ + 1 < text_.size() && IsDigit(next))
                pos_ += 1;
            else if ((next == L'+' || next == L'-') && pos_ + 2 < text_.size() && IsDigit(At(pos_ + 2)))
                pos_ += 2;
            else
                return;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
        }
    }

    // "12px" gives Dimension, "50%" Percentage and "3" Number. The unit is read as a name, so
    // "1em" is a Dimension with unit "em".
    CssTokenType CssTokenizer::ConsumeNumeric()
    {
        ConsumeNumber();
        if (StartsIdentSequence(pos_))
        {
            ConsumeName();
            return CssTokenType::Dimension;
        }
        if (At(pos_) == L'%' && pos_ < text_.size())
        {
            ++pos_;
            return CssTokenType::Percentage;
        }
        return CssTokenType::Number;
    }

    // A Function token ends past the "(", so its text ends with it.
    CssTokenType CssTokenizer::ConsumeIdentLike()
    {
        const std::size_t start = pos_;
        ConsumeName();
        const std::wstring_view name = std::wstring_view(text_).substr(start, pos_ - start);
        if (At(pos_) != L'(' || pos_ >= text_.size())
            return CssTokenType::Ident;
        ++pos_;
        if (!EqualsAsciiNoCase(name, L"url"))
            return CssTokenType::Function;
        // url( with a quoted argument is an ordinary function holding a string.
        std::size_t look = pos_;
        while (look < text_.size() && IsCssWhitespace(text_[look]))
            ++look;
        if (At(look) == L'"' || At(look) == L'\'')
            return CssTokenType::Function;
        // Unquoted: leading blanks are dropped and ConsumeUrl reads the rest, through ")", as one
        // token.
        pos_ = look;
        return ConsumeUrl();
    }

    // White space inside may only be followed by ")" or the end, so "url(a b)" becomes BadUrl. A
    // url left open at the end of the text is still Url.
    CssTokenType CssTokenizer::ConsumeUrl()
    {
        while (pos_ < text_.size())
        {
            const wchar_t c = text_[pos_];
            if (c == L')')
            {
                ++pos_;
                return CssTokenType::Url;
            }
            if (IsCssWhitespace(c))
            {
                while (pos_ < text_.size() && IsCssWhitespace(text_[pos_]))
                    ++pos_;
                if (pos_ >= text_.size())
                    return CssTokenType::Url;
                if (text_[pos_] == L')')
                {
                    ++pos_;
                    return CssTokenType::Url;
                }
                ConsumeBadUrlRemnants();
                return CssTokenType::BadUrl;
            }
            // Quotes, "(" and non-printable characters make an unquoted url bad.
            if (c == L'"' || c == L'\'' || c == L'(' || IsNonPrintable(c))
            {
                ConsumeBadUrlRemnants();
                return CssTokenType::BadUrl;
            }
            if (c == L'\\')
            {
                if (!IsValidEscape(pos_))
                {
                    ConsumeBadUrlRemnants();
                    return CssTokenType::BadUrl;
                }
                ++pos_;
                ConsumeEscape();
                continue;
            }
            ++pos_;
        }
        return CssTokenType::Url;
    }

    // Skips through the next ")" so the rest of a bad url yields no stray tokens. Escaped
    // characters, including an escaped ")", are skipped rather than ending it.
    void CssTokenizer::ConsumeBadUrlRemnants()
    {
        while (pos_ < text_.size())
        {
            if (text_[pos_] == L')')
            {
                ++pos_;
                return;
            }
            if (IsValidEscape(pos_))
            {
                ++pos_;
                ConsumeEscape();
            }
            else
                ++pos_;
        }
    }

    // A closed string's text includes both quotes. One unclosed at the end of the text still
    // counts as String.
    CssTokenType CssTokenizer::ConsumeString(wchar_t quote)
    {
        // pos_ is just past the opening quote.
        while (pos_ < text_.size())
        {
            const wchar_t c = text_[pos_];
            if (c == quote)
            {
                ++pos_;
                return CssTokenType::String;
            }
            // BadString stops before the LF, so the line end becomes the next Whitespace token.
            if (IsNewline(c))
                return CssTokenType::BadString;  // the line end is not part of it
            if (c == L'\\')
            {
                ++pos_;
                // A backslash as the last character ends the loop, and the token is still String.
                if (pos_ >= text_.size())
                    break;
                if (IsNewline(text_[pos_]))
                    ++pos_;  // an escaped line end continues the string
                else
                    ConsumeEscape();
                continue;
            }
            ++pos_;
        }
        return CssTokenType::String;  // closed by the end of the text
    }

    CssToken CssTokenizer::Next()
    {
        CssToken token;
        // Only a comment directly before this token counts. With white space in between, the
        // Whitespace token carries the flag instead.
        token.afterComment = SkipComments();
        token.begin = pos_;
        if (pos_ >= text_.size())
        {
            token.type = CssTokenType::EndOfFile;
            token.end = pos_;
            return token;
        }

        const wchar_t c = text_[pos_];
        // Characters matched by no branch below stay a one-character Delim.
        CssTokenType type = CssTokenType::Delim;
        if (IsCssWhitespace(c))
        {
            while (pos_ < text_.size() && IsCssWhitespace(text_[pos_]))
                ++pos_;
            type = CssTokenType::Whitespace;
        }
        else if (c == L'"' || c == L'\'')
        {
            ++pos_;
            type = ConsumeString(c);
        }
        else if (c == L'#')
        {
            // "#" followed by any name character, digits included ("#123"), or an escape gives
            // Hash. A lone "#" is Delim.
            if (pos_ + 1 < text_.size() && (IsIdentChar(text_[pos_ + 1]) || IsValidEscape(pos_ + 1)))
            {
                ++pos_;
                ConsumeName();
                type = CssTokenType::Hash;
            }
            else
                ++pos_;
        }
        else if (c == L'(' || c == L')' || c == L'[' || c == L']' || c == L'{' || c == L'}' ||
                 c == L',' || c == L':' || c == L';')
        {
            ++pos_;
            switch (c)
            {
            case L'(': type = CssTokenType::LeftParen; break;
            case L')': type = CssTokenType::RightParen; break;
            case L'[': type = CssTokenType::LeftSquare; break;
            case L']': type = CssTokenType::RightSquare; break;
            case L'{': type = CssTokenType::LeftCurly; break;
            case L'}': type = CssTokenType::RightCurly; break;
            case L',': type = CssTokenType::Comma; break;
            case L':': type = CssTokenType::Colon; break;
            default: type = CssTokenType::Semicolon; break;
            }
        }
        else if (c == L'+' || c == L'.')
        {
            if (StartsNumber(pos_))
                type = ConsumeNumeric();
            else
                ++pos_;
        }
        else if (c == L'-')
        {
            if (StartsNumber(pos_))
                type = ConsumeNumeric();
            else if (At(pos_ + 1) == L'-' && At(pos_ + 2) == L'>' && pos_ + 2 < text_.size())
            {
                pos_ += 3;
                type = CssTokenType::Cdc;
            }
            else if (StartsIdentSequence(pos_))
                type = ConsumeIdentLike();
            else
                ++pos_;
        }
        else if (c == L'<')
        {
            // substr clips at the end, so a shorter tail like "<!-" simply doesn't match.
            if (std::wstring_view(text_).substr(pos_, 4) == L"<!--")
            {
                pos_ += 4;
                type = CssTokenType::Cdo;
            }
            else
                ++pos_;
        }
        else if (c == L'@')
        {
            ++pos_;
            // "@" without a name stays a one-character Delim.
            if (StartsIdentSequence(pos_))
            {
                ConsumeName();
                type = CssTokenType::AtKeyword;
            }
        }
        else if (c == L'\\')
        {
            // A valid escape begins an identifier, as in "\31 a". A lone backslash is Delim.
            if (IsValidEscape(pos_))
                type = ConsumeIdentLike();
            else
                ++pos_;
        }
        else if (IsDigit(c))
            type = ConsumeNumeric();
        else if (IsIdentStart(c))
            type = ConsumeIdentLike();
        else
            ++pos_;

        token.type = type;
        token.end = pos_;
        return token;
    }

    // "col\6f r" decodes "\6f " to 0x6F, 'o', giving "color". A non-hex escape yields its
    // character literally ("\-" gives "-"), and a trailing backslash is kept as is.
    std::wstring DecodeCssName(std::wstring_view raw)
    {
        std::wstring out;
        out.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size();)
        {
            if (raw[i] != L'\\' || i + 1 >= raw.size())
            {
                out.push_back(raw[i++]);
                continue;
            }
            ++i;
            if (!IsHexDigit(raw[i]))
            {
                out.push_back(raw[i++]);
                continue;
            }
            std::uint32_t value = 0;
            // At most six digits, so value stays at or below 0xFFFFFF and cannot overflow.
            for (int digits = 0; digits < 6 && i < raw.size() && IsHexDigit(raw[i]); ++digits, ++i)
                value = value * 16 + HexValue(raw[i]);
            if (i < raw.size() && IsCssWhitespace(raw[i]))
                ++i;
            // Zero, surrogate code points and values above 0x10FFFF all become U+FFFD.
            if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
                value = 0xFFFD;
            AppendCodePoint(out, static_cast<char32_t>(value));
        }
        return out;
    }
}
