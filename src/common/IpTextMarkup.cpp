/*
 * Converts between plain text with style spans and IP text markup. Encoding sorts the spans outer
 * first. It then walks each position: it closes the spans that end there, opens those that start
 * there, and escapes one character. Decoding scans left to right and keeps a stack of open spans;
 * each span's end is filled in at its matching closing tag. SplitHeaderCells splits on separators
 * without decoding; it only keeps escapes together.
 */
#include "common/IpTextMarkup.h"

#include <algorithm>
#include <numeric>

namespace HtmlToIp::detail
{
    namespace
    {
        struct StyleName
        {
            InlineStyle style;
            std::wstring_view name;
        };

        constexpr StyleName kStyleNames[] = {
            {InlineStyle::Bold, L"b"},
            {InlineStyle::Italic, L"i"},
            {InlineStyle::Underline, L"u"},
            {InlineStyle::Subscript, L"sub"},
            {InlineStyle::Superscript, L"sup"},
        };

        // These are the only characters a backslash may escape, and plain text never carries them
        // unescaped in the output.
        bool IsMarkupCharacter(wchar_t c) { return c == L'\\' || c == L'{' || c == L'}' || c == L'|'; }

        void AppendTag(std::wstring& out, InlineStyle style, bool closing)
        {
            out += closing ? L"{/" : L"{";
            out += StyleTagName(style);
            out += L'}';
        }
    }

    std::wstring_view StyleTagName(InlineStyle style)
    {
        for (const auto& entry : kStyleNames)
            if (entry.style == style)
                return entry.name;
        // A style missing from kStyleNames gives an empty name, which EncodeIpText rejects.
        return {};
    }

    std::optional<InlineStyle> StyleFromTagName(std::wstring_view name)
    {
        for (const auto& entry : kStyleNames)
            if (entry.name == name)
                return entry.style;
        return std::nullopt;
    }

    void AppendEscaped(std::wstring& out, std::wstring_view text)
    {
        // Runs between markup characters go out whole.
        for (std::size_t at = 0; at < text.size();)
        {
            std::size_t end = at;
            while (end < text.size() && !IsMarkupCharacter(text[end]))
                ++end;
            // For example, "a{b" appends "a", then "\{", then "b".
            out.append(text.substr(at, end - at));
            if (end == text.size())
                break;
            out += L'\\';
            out += text[end];
            at = end + 1;
        }
    }

    std::wstring EscapeIpText(std::wstring_view text)
    {
        std::wstring out;
        out.reserve(text.size());
        AppendEscaped(out, text);
        return out;
    }

    std::optional<std::wstring> EncodeIpText(std::wstring_view plain, const std::vector<StyledSpan>& spans)
    {
        // Outer spans first: by start, then the longer one; equal ranges keep their order.
        std::vector<std::size_t> order(spans.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // With (Bold,0,5) and (Italic,0,2), Bold sorts first because it is longer. So Bold opens
        // outside Italic, and Italic closes at 2 before Bold closes at 5.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (spans[a].begin != spans[b].begin)
                return spans[a].begin < spans[b].begin;
            return spans[a].end > spans[b].end;
        });
        // A single bad span rejects the whole encoding; nothing partial is returned.
        for (const StyledSpan& span : spans)
            if (span.begin > span.end || span.end > plain.size() || StyleTagName(span.style).empty())
                return std::nullopt;

        std::wstring out;
        // This leaves room for about one tag pair per span; "{b}{/b}" takes 7 characters.
        out.reserve(plain.size() + spans.size() * 8);
        std::vector<const StyledSpan*> open;
        std::size_t next = 0;
        // The loop includes pos == plain.size() so that spans ending at the end of the text still
        // close. Closing before opening means (Bold,0,2) and (Italic,2,4) over "abcd" give
        // "{b}ab{/b}{i}cd{/i}".
        for (std::size_t pos = 0; pos <= plain.size(); ++pos)
        {
            while (!open.empty() && open.back()->end == pos)
            {
                AppendTag(out, open.back()->style, true);
                open.pop_back();
            }
            for (; next < order.size() && spans[order[next]].begin == pos; ++next)
            {
                const StyledSpan& span = spans[order[next]];
                // An empty span never enters open, so it gets no tags.
                if (span.begin == span.end)
                    continue;
                // If (Bold,0,3) is open and (Italic,1,5) starts, 5 > 3 and encoding fails. Two
                // equal ranges pass this check and simply nest.
                if (!open.empty() && span.end > open.back()->end)
                    return std::nullopt; // crosses the span it starts in
                AppendTag(out, span.style, false);
                open.push_back(&span);
            }
            if (pos < plain.size())
                AppendEscaped(out, plain.substr(pos, 1));
        }
        return out;
    }

    std::optional<DecodedIpText> DecodeIpText(std::wstring_view ipText, std::size_t* errorOffset)
    {
        DecodedIpText decoded;
        decoded.plain.reserve(ipText.size());
        std::vector<std::size_t> open; // indices into decoded.spans
        auto fail = [&](std::size_t offset) -> std::optional<DecodedIpText> {
            if (errorOffset != nullptr)
                *errorOffset = offset;
            return std::nullopt;
        };
        std::size_t pos = 0;
        while (pos < ipText.size())
        {
            const wchar_t c = ipText[pos];
            if (c == L'\\')
            {
                // A backslash at the end of the text, or before a character that is not markup,
                // fails at the backslash's offset.
                if (pos + 1 >= ipText.size() || !IsMarkupCharacter(ipText[pos + 1]))
                    return fail(pos);
                decoded.plain += ipText[pos + 1];
                pos += 2;
            }
            else if (c == L'{')
            {
                // The tag name runs to the next '}'. So "{b" with no '}' fails at the '{', and
                // "{}" or "{bold}" fails as an unknown name.
                const std::size_t close = ipText.find(L'}', pos + 1);
                if (close == std::wstring_view::npos)
                    return fail(pos);
                std::wstring_view name = ipText.substr(pos + 1, close - pos - 1);
                const bool closing = !name.empty() && name.front() == L'/';
                if (closing)
                    name.remove_prefix(1);
                const auto style = StyleFromTagName(name);
                if (!style)
                    return fail(pos);
                if (closing)
                {
                    // A closing tag must match the innermost open span; "{b}{i}x{/b}" fails at the
                    // offset of "{/b}".
                    if (open.empty() || decoded.spans[open.back()].style != *style)
                        return fail(pos);
                    decoded.spans[open.back()].end = decoded.plain.size();
                    open.pop_back();
                }
                else
                {
                    open.push_back(decoded.spans.size());
                    // The span opens at the current plain length, with end equal to begin until
                    // its closing tag sets the end.
                    decoded.spans.push_back({*style, decoded.plain.size(), decoded.plain.size()});
                }
                pos = close + 1;
            }
            else if (c == L'}' || c == L'|')
            {
                // An unescaped '}' or '|' outside a tag is a fault at its own offset.
                return fail(pos);
            }
            else
            {
                decoded.plain += c;
                ++pos;
            }
        }
        // An unclosed tag is reported at the offset just past the end of the text.
        if (!open.empty())
            return fail(ipText.size());
        return decoded;
    }

    std::vector<std::wstring> SplitHeaderCells(std::wstring_view header)
    {
        // Starting with one empty cell means an empty header gives one empty cell, and "a|" gives
        // "a" and an empty cell.
        std::vector<std::wstring> cells(1);
        for (std::size_t pos = 0; pos < header.size(); ++pos)
        {
            if (header[pos] == L'|')
            {
                cells.emplace_back();
                continue;
            }
            cells.back() += header[pos];
            // An escape is copied whole into the cell, so "\|" never splits. A lone trailing
            // backslash is kept as it is.
            if (header[pos] == L'\\' && pos + 1 < header.size())
                cells.back() += header[++pos];
        }
        return cells;
    }
}
