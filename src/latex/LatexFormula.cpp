/*
 * Builds the IpLatexFormula for a LaTeX string. A left-to-right scan copies the text and replaces
 * each unescaped, well-formed metadata tag and the display text after it with a reference,
 * recording unit tags as MetadataItems. The output is then trimmed and its label looked up.
 */
#include "latex/LatexFormula.h"

#include "common/AsciiText.h"
#include "latex/LatexLabel.h"
#include "latex/MetadataTags.h"

namespace HtmlToIp::detail
{
    namespace
    {
        // Outer white space is not part of a formula, except the blank of a
        // trailing control space ("a\ ").
        std::wstring_view TrimFormula(std::wstring_view text)
        {
            while (!text.empty() && IsIpWhitespace(text.front()))
                text.remove_prefix(1);
            while (!text.empty() && IsIpWhitespace(text.back()))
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
    }

    IpLatexFormula ParseLatexFormula(std::wstring_view latex)
    {
        IpLatexFormula result;
        std::wstring& out = result.formula;
        out.reserve(latex.size());
        std::size_t backslashRun = 0;  // backslashes right before pos
        for (std::size_t pos = 0; pos < latex.size();)
        {
            const wchar_t c = latex[pos];
            // backslashRun tracks only the current run: \% (run 1) is a literal percent, while \\%
            // (run 2) may open a tag.
            const bool escaped = backslashRun % 2 == 1;
            if (c == L'%' && !escaped)
            {
                if (auto tag = ReadMetadataTag(latex, pos))
                {
                    const std::size_t tagEnd = pos + tag->length;
                    const std::size_t displayLength = DisplayTextLength(latex, tagEnd);
                    if (tag->kind == MetadataTag::Kind::TranslationKey)
                        out += TranslationReference(tag->key);
                    else
                    {
                        // The display length includes the leading blanks; TrimIpBlanks removes
                        // them before the text is stored.
                        const std::wstring_view display = TrimIpBlanks(latex.substr(tagEnd, displayLength));
                        out += UnitReference(*tag);
                        result.metadata.push_back(
                            MetadataItem{tag->quantity, tag->unit, tag->value, std::wstring(display)});
                    }
                    pos = tagEnd + displayLength;
                    // The run resets because the consumed characters were not copied to the
                    // output.
                    backslashRun = 0;
                    continue;
                }
            }
            out.push_back(c);
            backslashRun = c == L'\\' ? backslashRun + 1 : 0;
            ++pos;
        }
        const std::wstring_view trimmed = TrimFormula(out);
        if (trimmed.size() != out.size())
            out = std::wstring(trimmed);
        // The label is sought in the output, after the tags have become references.
        result.tag = FindFormulaLabel(out);
        return result;
    }
}
