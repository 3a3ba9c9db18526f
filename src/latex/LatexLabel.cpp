/*
 * Scans formula text for the first \label with a closed group and falls back to the first \tag or
 * \tag* with one. It skips LaTeX comments and control symbols as it goes, and ReadGroup reads a
 * brace-balanced argument with its blanks trimmed.
 */
#include "latex/LatexLabel.h"

#include "common/AsciiText.h"

namespace HtmlToIp::detail
{
    namespace
    {
        bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

        // The braced argument starting at or after pos (blanks skipped);
        // nothing when there is no "{" or it is never closed.
        bool ReadGroup(std::wstring_view text, std::size_t pos, std::wstring& out)
        {
            while (pos < text.size() && IsIpWhitespace(text[pos]))
                ++pos;
            if (pos >= text.size() || text[pos] != L'{')
                return false;
            // Depth counts unescaped braces from the opening one, and the group ends when depth
            // returns to zero: {a{b}} gives a{b}, and {a\}b} gives a\}b.
            int depth = 0;
            for (std::size_t i = pos; i < text.size(); ++i)
            {
                if (text[i] == L'\\')
                {
                    // A backslash as the last character pushes i past the end, which ends the loop
                    // with no group.
                    ++i;  // an escaped brace does not count
                    continue;
                }
                if (text[i] == L'{')
                    ++depth;
                else if (text[i] == L'}' && --depth == 0)
                {
                    out.assign(TrimIpWhitespace(text.substr(pos + 1, i - pos - 1)));
                    return true;
                }
            }
            return false;
        }
    }

    std::wstring FindFormulaLabel(std::wstring_view latex)
    {
        std::wstring label;
        std::wstring tag;
        bool haveTag = false;
        for (std::size_t i = 0; i < latex.size(); ++i)
        {
            // An unescaped percent starts a comment that runs to the end of its line; an escaped
            // percent never reaches here, because control symbols skip their second character.
            if (latex[i] == L'%')
            {
                while (i < latex.size() && latex[i] != L'\n' && latex[i] != L'\r')
                    ++i;
                continue;
            }
            if (latex[i] != L'\\')
                continue;
            std::size_t end = i + 1;
            while (end < latex.size() && IsLetter(latex[end]))
                ++end;
            if (end == i + 1)
            {
                ++i;  // a control symbol such as \\ or \%
                continue;
            }
            const std::wstring_view name = latex.substr(i + 1, end - i - 1);
            // A \label whose group is not closed is passed over, so a later \label can still be
            // taken.
            if (name == L"label" && ReadGroup(latex, end, label))
                return label;
            if (name == L"tag" && !haveTag)
            {
                std::size_t argument = end;
                if (argument < latex.size() && latex[argument] == L'*')
                    ++argument;
                // haveTag stays false when the group is not closed, so a later \tag is still
                // tried; the first closed one is kept.
                haveTag = ReadGroup(latex, argument, tag);
            }
            // Skips the command name, so \labelx reads as the name labelx and matches nothing.
            i = end - 1;
        }
        return haveTag ? tag : std::wstring();
    }
}
