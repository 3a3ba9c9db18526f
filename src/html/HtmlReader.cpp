#include "html/HtmlReader.h"

#include "common/Unicode.h"
#include "html/EncodingSniffer.h"
#include "html/ModestParser.h"
#include "html/ModestTreeConverter.h"
#include "platform/Charset.h"

#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        bool Parse(std::wstring_view html, pugi::xml_document& doc, bool fragment, pugi::xml_node* fragmentParent,
                   HtmlParseReport* report)
        {
            try
            {
                doc.reset();
                ModestParseOptions options;
                options.fragment = fragment;
                options.maxDepth = kMaxHtmlTreeDepth;
                const ModestDocument parsed = ModestDocument::Parse(ToUtf8(html), options);
                if (!parsed.ok())
                    return false;
                if (fragment)
                {
                    pugi::xml_node htmlElement = doc.append_child(L"html");
                    htmlElement.append_child(L"head");
                    pugi::xml_node body = htmlElement.append_child(L"body");
                    AppendModestChildren(parsed.root(), body);
                    *fragmentParent = body;
                }
                else
                {
                    AppendModestChildren(parsed.root(), doc);
                }
                if (report != nullptr)
                    report->flattenedElements = parsed.droppedStartTags();
                return true;
            }
            catch (...)
            {
                doc.reset();
                return false;
            }
        }
    }

    std::wstring DecodeHtmlBytes(std::string_view bytes)
    {
        try
        {
            const DocumentEncoding encoding = SniffDocumentEncoding(bytes);
            const std::string_view content = bytes.substr(encoding.bomLength);
            switch (encoding.kind)
            {
            case DocumentEncodingKind::Utf16Le: return FromUtf16Le(content);
            case DocumentEncodingKind::Utf16Be: return FromUtf16Be(content);
            case DocumentEncodingKind::Legacy:
                if (auto decoded = platform::DecodeCharset(content, encoding.label))
                    return std::move(*decoded);
                return FromUtf8(content); // a charset the system does not know
            case DocumentEncodingKind::Utf8: break;
            }
            return FromUtf8(content);
        }
        catch (...)
        {
            return {};
        }
    }

    bool ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc, HtmlParseReport* report)
    {
        return Parse(html, doc, false, nullptr, report);
    }

    pugi::xml_node ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc)
    {
        pugi::xml_node parent;
        if (!Parse(html, doc, true, &parent, nullptr))
            return {};
        return parent;
    }
}
