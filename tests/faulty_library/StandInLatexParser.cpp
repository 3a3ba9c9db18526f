// LatexEquationParser of the stand-in: key tags become translation
// references, unit tags unit references with one metadata item, each with
// its display text removed; the rest of the formula stays as written.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/LatexEquationParser.h>

#include <map>

namespace HtmlToIp
{
    namespace
    {
        // Splits a tag body at commas into trimmed key-value pairs at each item's first colon.
        // "dt-t: F, dt-u: kN" gives {dt-t: F, dt-u: kN}. Items without a colon are skipped, and a
        // repeated key keeps its last value.
        std::map<std::wstring, std::wstring> TagItems(const std::wstring& body)
        {
            std::map<std::wstring, std::wstring> items;
            for (std::size_t at = 0; at <= body.size();)
            {
                auto comma = body.find(L',', at);
                if (comma == std::wstring::npos)
                    comma = body.size();
                const std::wstring item = body.substr(at, comma - at);
                if (const auto colon = item.find(L':'); colon != std::wstring::npos)
                    items[StandIn::Trim(item.substr(0, colon))] = StandIn::Trim(item.substr(colon + 1));
                at = comma + 1;
            }
            return items;
        }

        // The display text after a tag: up to an operator, a command, a tag or the end.
        std::size_t DisplayTextEnd(const std::wstring& latex, std::size_t from)
        {
            // For a tag followed by "Force = 5", the display text ends at '=', which gives "Force
            // ".
            const auto end = latex.find_first_of(L"\n%\\{}$&^_~#+-*/=<>()[]|,;:", from);
            return end == std::wstring::npos ? latex.size() : end;
        }
    }

    IpLatexFormula LatexEquationParser::Parse(const std::wstring& latex) const
    {
        StandIn::Call call("LatexEquationParser.Parse");
        call.ThrowIfSet();
        IpLatexFormula formula;
        const bool keepDisplayText = call.Fault("display-text") == "kept";
        std::wstring out;
        for (std::size_t i = 0; i < latex.size();)
        {
            // A tag runs from "%{" to the next "}%". A "%{" with no closing mark is copied as
            // plain text, one character at a time.
            const auto close = latex.compare(i, 2, L"%{") == 0 ? latex.find(L"}%", i + 2) : std::wstring::npos;
            if (close == std::wstring::npos)
            {
                out += latex[i++];
                continue;
            }
            auto items = TagItems(latex.substr(i + 2, close - i - 2));
            std::size_t next = close + 2;
            const std::size_t displayEnd = DisplayTextEnd(latex, next);
            const std::wstring display = StandIn::Trim(latex.substr(next, displayEnd - next));
            // The display text is skipped only when it is not blank. With the "display-text =
            // kept" fault, next stays just past the tag.
            if (!keepDisplayText && !display.empty())
                next = displayEnd;
            // A key tag wins over unit items in the same tag. Its reference ends with the fixed
            // translation suffix.
            if (items.count(L"dt-k"))
                out += L"#[X;" + items[L"dt-k"] + L";Brindle\\EWN\\dce_lang_en]#";
            else if (items.count(L"dt-u") && items.count(L"dt-t"))
            {
                // A tag without dt-v adds an empty value field, because operator[] inserts an
                // empty entry.
                out += L"#[U;" + items[L"dt-t"] + L";" + items[L"dt-u"] + L";" + items[L"dt-v"] + L"]#";
                formula.metadata.push_back({items[L"dt-t"], items[L"dt-u"], items[L"dt-v"], display});
            }
            else
            {
                // A tag with neither a key nor a unit is copied whole, and its display text stays
                // in place.
                out += latex.substr(i, close + 2 - i);
                next = close + 2;
            }
            // The space stands in for removed display text. "%{dt-k:K1}%Force = 5" becomes the key
            // reference, then " = 5", and the reference does not run into the next token.
            if (!display.empty() && next == displayEnd)
                out += L' ';
            i = next;
        }
        const std::string kind = call.Fault("formula").value_or("");
        // The "empty" fault returns the metadata with no formula text and no tag.
        if (kind == "empty")
            return formula;
        if (kind == "constant")
            formula.formula = L"x";
        else if (kind == "blank-unchanged" && StandIn::Trim(latex).empty())
            formula.formula = latex;
        else
            formula.formula = StandIn::Trim(out);
        // The tag runs from the first "\label{" to the next '}', or to the end if no '}' follows.
        // The \label text itself stays in the formula.
        if (const auto label = latex.find(L"\\label{"); label != std::wstring::npos)
            formula.tag = latex.substr(label + 7, latex.find(L'}', label) - label - 7);
        return formula;
    }
}
