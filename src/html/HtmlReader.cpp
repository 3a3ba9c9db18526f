#include "html/HtmlReader.h"

#include "common/Unicode.h"
#include "html/EncodingSniffer.h"
#include "html/ModestParser.h"
#include "html/ModestTreeConverter.h"
#include "platform/Charset.h"

#include <new>
#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        Result<pugi::xml_node> BuildTree(std::wstring_view html, pugi::xml_document& doc, bool fragment,
                                         HtmlParseReport* report)
        {
            ModestParseOptions options;
            options.fragment = fragment;
            options.maxDepth = kMaxHtmlTreeDepth;
            const ModestDocument parsed = ModestDocument::Parse(ToUtf8(html), options);
            if (!parsed.ok())
                return Error::OutOfMemory(); // the parser fails only when its allocations do
            pugi::xml_node parent = doc;
            if (fragment)
            {
                pugi::xml_node htmlElement = doc.append_child(L"html");
                const pugi::xml_node head = htmlElement.append_child(L"head");
                parent = htmlElement.append_child(L"body");
                if (!head || !parent) // pugixml reports a failed allocation by a null node
                    return Error::OutOfMemory();
            }
            if (Result<void> appended = AppendModestChildren(parsed.root(), parent); !appended)
                return std::move(appended).error();
            if (report != nullptr)
                report->flattenedElements = parsed.droppedStartTags();
            return parent;
        }

        Result<pugi::xml_node> Parse(std::wstring_view html, pugi::xml_document& doc, bool fragment,
                                     HtmlParseReport* report)
        {
            doc.reset();
            Result<pugi::xml_node> built = Error::OutOfMemory();
            try
            {
                built = BuildTree(html, doc, fragment, report);
            }
            catch (const std::bad_alloc&)
            {
                built = Error::OutOfMemory();
            }
            if (!built)
                doc.reset(); // never half built
            return built;
        }
    }

    std::wstring DecodeHtmlBytes(std::string_view bytes)
    {
        const DocumentEncoding encoding = SniffDocumentEncoding(bytes);
        const std::string_view content = bytes.substr(encoding.bomLength);
        switch (encoding.kind)
        {
        case DocumentEncodingKind::Utf16Le: return FromUtf16Le(content);
        case DocumentEncodingKind::Utf16Be: return FromUtf16Be(content);
        case DocumentEncodingKind::Legacy:
            if (Result<std::wstring> decoded = platform::DecodeCharset(content, encoding.label))
                return std::move(*decoded);
            return FromUtf8(content); // a charset the system does not know
        case DocumentEncodingKind::Utf8: break;
        }
        return FromUtf8(content);
    }

    Result<void> ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc, HtmlParseReport* report)
    {
        Result<pugi::xml_node> parsed = Parse(html, doc, false, report);
        if (!parsed)
            return std::move(parsed).error();
        return Success();
    }

    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc)
    {
        return Parse(html, doc, true, nullptr);
    }
}
