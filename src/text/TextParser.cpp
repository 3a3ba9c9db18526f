/*
 * Parses an HTML fragment into a local pugixml document and renders its body as one paragraph's IP
 * text, styled by the optional sheet; any exception leaves the text empty.
 */
#include <HtmlToIp/TextParser.h>

#include "html/HtmlReader.h"
#include "text/InlineText.h"

namespace HtmlToIp
{
    TextParser::TextParser(const CssParser* css) : cssParser(css) {}

    IpParagraph TextParser::Parse(const std::wstring& html) const
    {
        IpParagraph paragraph;
        try
        {
            pugi::xml_document doc;
            const pugi::xml_node body = detail::ParseHtmlFragment(html, doc);
            // body points into doc, so it must be rendered before doc goes out of scope at the end
            // of this block.
            paragraph.text = detail::RenderParagraphText(body, cssParser);
        }
        catch (...)
        {
            paragraph.text.clear();
        }
        return paragraph;
    }
}
