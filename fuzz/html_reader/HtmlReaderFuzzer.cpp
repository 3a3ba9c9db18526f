// Any bytes: decoding, tree construction, serialization and the text and
// table renderers must neither crash nor throw, and their output must keep
// the invariants callers rely on.
#include <HtmlToIp/CommonTestable.h>
#include <HtmlToIp/TableParser.h>
#include <HtmlToIp/TextParser.h>

#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"
#include "text/InlineText.h"
#include "common/IpTextMarkup.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HtmlToIp;
    const std::wstring html = detail::DecodeHtmlBytes(std::string_view(reinterpret_cast<const char*>(data), size));

    pugi::xml_document doc;
    if (!detail::ParseHtmlDocument(html, doc))
        std::abort();
    const pugi::xml_node body = doc.child(L"html").child(L"body");
    if (!body)
        std::abort();

    // The serialized body is itself input for the text parser below.
    const std::wstring serialized = detail::SerializeInnerHtml(body);
    (void)CommonTestable::GetClasses(body.first_child());

    const std::wstring text = detail::RenderParagraphText(body, nullptr);
    if (!detail::DecodeIpText(text))
        std::abort(); // the renderer must always produce valid IP text

    const IpTable table = TableParser(nullptr).Parse(html);
    for (const auto& row : table.rows)
        for (const auto& cell : row)
            if (!detail::DecodeIpText(cell))
                std::abort();
    (void)TextParser(nullptr).Parse(serialized);
    return 0;
}
