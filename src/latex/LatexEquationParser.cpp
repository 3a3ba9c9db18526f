/*
 * Turns LaTeX source into an IpLatexFormula in one forward scan. A metadata tag starting at an
 * unescaped percent sign is replaced by its reference; a unit tag also adds a MetadataItem holding
 * the display text it consumes; everything else is copied. The result is then trimmed and searched
 * for its label, and Parse turns any exception into an empty formula.
 */
#include <HtmlToIp/LatexEquationParser.h>

#include "latex/LatexLabel.h"
#include "latex/MetadataTags.h"

#include <string_view>

namespace HtmlToIp
{
    namespace
    {
        bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

        // Outer white space is not part of a formula, except the blank of a
        // trailing control space ("a\ ").
        std::wstring_view TrimFormula(std::wstring_view text)
        {
            while (!text.empty() && IsSpace(text.front()))
                text.remove_prefix(1);
            while (!text.empty() && IsSpace(text.back()))
            {
                std::size_t backslashes = 0;
                for (std::size_t i = text.size() - 1; i > 0 && text[i - 1] == L'\\'; --i)
                    ++backslashes;
                if (backslashes % 2 == 1)
                    break;
                text.remove_suffix(1);
            }
            return text;
        }

        IpLatexFormula ParseFormula(std::wstring_view latex)
        {
            IpLatexFormula result;
            std::wstring& out = result.formula;
            out.reserve(latex.size());
            std::size_t backslashRun = 0;  // backslashes right before pos
            for (std::size_t pos = 0; pos < latex.size();)
            {
                const wchar_t c = latex[pos];
                const bool escaped = backslashRun % 2 == 1;
                if (c == L'%' && !escaped)
                {
                    // A percent that starts no valid tag, such as a LaTeX comment, falls through
                    // and is copied.
                    if (auto tag = detail::ReadMetadataTag(latex, pos))
                    {
                        const std::size_t tagEnd = pos + tag->length;
                        const std::size_t displayLength = detail::DisplayTextLength(latex, tagEnd);
                        if (tag->kind == detail::MetadataTag::Kind::TranslationKey)
                            out += detail::TranslationReference(tag->key);
                        else
                        {
                            std::wstring_view display = latex.substr(tagEnd, displayLength);
                            // DisplayTextLength counts the leading blanks in its length, so they
                            // are stripped here before the text is stored.
                            while (!display.empty() && IsSpace(display.front()))
                                display.remove_prefix(1);
                            out += detail::UnitReference(*tag);
                            result.metadata.push_back(
                                MetadataItem{tag->quantity, tag->unit, tag->value, std::wstring(display)});
                        }
                        // The tag and its display text are consumed. The run resets because what
                        // follows comes after a reference, not after a backslash.
                        pos = tagEnd + displayLength;
                        backslashRun = 0;
                        continue;
                    }
                }
                out.push_back(c);
                backslashRun = c == L'\\' ? backslashRun + 1 : 0;
                ++pos;
            }
            // Trimming runs on the rewritten text, so blanks left at either end around removed
            // tags are dropped too; a copy is made only when something was trimmed.
            const std::wstring_view trimmed = TrimFormula(out);
            if (trimmed.size() != out.size())
                out = std::wstring(trimmed);
            result.tag = detail::FindFormulaLabel(out);
            return result;
        }
    }

    IpLatexFormula LatexEquationParser::Parse(const std::wstring& latex) const
    {
        try
        {
            return ParseFormula(latex);
        }
        catch (...)
        {
            // Any exception, allocation failure included, yields a default formula instead of
            // propagating.
            return IpLatexFormula();
        }
    }
}
