// TextParser of the stand-in: the fragment's words without its tags, four
// entities decoded, white space collapsed.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/TextParser.h>

#include <cwchar>
#include <cwctype>
#include <stdexcept>

namespace HtmlToIp
{
    namespace
    {
        // maxDepth: text nested deeper than this many open elements is dropped.
        std::wstring WordsOf(const std::wstring& html, int maxDepth)
        {
            std::wstring text;
            int depth = 0;
            for (std::size_t i = 0; i < html.size();)
            {
                // Every '<' counts as an opening tag unless it starts "</", so void tags such as
                // <br> raise the depth for the rest of the text.
                if (html[i] == L'<')
                {
                    const auto end = html.find(L'>', i);
                    const bool closing = i + 1 < html.size() && html[i + 1] == L'/';
                    depth += closing ? -1 : 1;
                    // A tag with no closing '>' drops the rest of the input.
                    i = end == std::wstring::npos ? html.size() : end + 1;
                    continue;
                }
                // Text before any tag has depth 0 and is always kept.
                if (depth <= maxDepth)
                {
                    // Only these four entities are decoded, so "&nbsp;" stays as written.
                    static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
                        {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}, {L"&quot;", L'"'}};
                    bool decoded = false;
                    for (const auto& [name, character] : kEntities)
                        if (html.compare(i, std::wcslen(name), name) == 0)
                        {
                            text += character;
                            i += std::wcslen(name);
                            decoded = true;
                            break;
                        }
                    if (decoded)
                        continue;
                    const wchar_t c = std::iswspace(html[i]) ? L' ' : html[i];
                    // Any run of white space becomes one space, and leading spaces are never
                    // added. The trailing space is trimmed on return.
                    if (!(c == L' ' && (text.empty() || text.back() == L' ')))
                        text += c;
                }
                ++i;
            }
            return StandIn::Trim(text);
        }
    }

    TextParser::TextParser(const CssParser* css) : cssParser(css)
    {
        StandIn::Call call("TextParser");
        call.ThrowIfSet();
        // This fault fires only when no style sheet is given.
        if (!css && call.Has("throw-without-css"))
            throw std::runtime_error("stand-in fault: TextParser needs a style sheet");
    }

    IpParagraph TextParser::Parse(const std::wstring& html) const
    {
        StandIn::Call call("TextParser.Parse");
        call.ThrowIfSet();
        IpParagraph paragraph;
        const std::string text = call.Fault("text").value_or("");
        // The "empty" fault returns a paragraph with no text.
        if (text == "empty")
            return paragraph;
        if (text == "tags-kept")
            paragraph.text = html;
        else
            paragraph.text = WordsOf(html, text == "outer-words" ? 1 : 1 << 30);
        return paragraph;
    }
}
