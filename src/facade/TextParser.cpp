/*
 * Renders an HTML fragment into an IpParagraph's text, applying the optional CSS parser's rules. A
 * fragment that fails to parse, or any exception, gives an empty paragraph.
 */
#include <HtmlToIp/TextParser.h>

#include "facade/PublicCall.h"
#include "html/HtmlReader.h"
#include "text/InlineText.h"

#include <HtmlToIp/CssParser.h>

namespace HtmlToIp
{
    using namespace detail;

    TextParser::TextParser(const CssParser* css) : cssParser(css) {}

    IpParagraph TextParser::Parse(const std::wstring& html) const
    {
        // A paragraph has no error field: any failure gives an empty one.
        return PublicCall(
            [&] {
                IpParagraph paragraph;
                pugi::xml_document doc;
                if (const Result<pugi::xml_node> body = ParseHtmlFragment(html, doc))
                    paragraph.text = RenderParagraphText(*body, cssParser ? &cssParser->rules : nullptr);
                return paragraph;
            },
            [](const Error&) { return IpParagraph(); });
    }
}
