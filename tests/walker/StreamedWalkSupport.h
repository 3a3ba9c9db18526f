#pragma once
// Walking one document both ways: parsed in one piece, and in pieces whose
// finished parts are walked and freed while the parser reads on; and the
// latter again with the texts' rendering shared with a second thread.

#include "converter/IpContentRecords.h"
#include "css/CssSheetParser.h"
#include "common/HelperThread.h"
#include "css/ElementPresentation.h"
#include "html/HtmlStream.h"
#include "walker/HtmlDocumentWalker.h"

#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace streamed_walk
{
    using namespace HtmlToIp::detail;

    // The records of a walk as the document stores them (or the error), so
    // that two walks compare byte for byte.
    inline std::string Stored(const Result<std::vector<ContentRecord>>& records)
    {
        if (!records)
            return "error: " + std::to_string(static_cast<int>(records.error().kind));
        Section section;
        section.records = *records;
        return EncodeSection(section);
    }

    struct Walks
    {
        std::string whole;    // the document parsed in one piece
        std::string streamed; // in pieces of chunkBytes
        std::string shared;   // the same, the texts rendered on two threads
    };

    // A subtree node by node, one line each (so that two adjacent texts
    // differ from one): type, name, attributes, text; children indented.
    inline std::wstring DumpTree(const pugi::xml_node& top)
    {
        std::wstring dump;
        std::vector<std::pair<pugi::xml_node, std::size_t>> stack{{top, 0}};
        while (!stack.empty())
        {
            const auto [node, depth] = stack.back();
            stack.pop_back();
            dump.append(2 * depth, L' ');
            dump += std::to_wstring(static_cast<int>(node.type())) + L" " + node.name();
            for (const pugi::xml_attribute& attribute : node.attributes())
                dump += std::wstring(L" ") + attribute.name() + L"=\"" + attribute.value() + L"\"";
            dump += std::wstring(L" [") + node.value() + L"]\n";
            for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                stack.push_back({child, depth + 1});
        }
        return dump;
    }

    // The body a stream builds when its reader removes nothing: every piece
    // lands where the whole tree has it.
    inline std::wstring StreamedBody(std::string_view utf8, std::size_t chunkBytes)
    {
        struct Keeping final : HtmlBodyReader
        {
            std::wstring dump;
            Result<void> Read(pugi::xml_node, const std::vector<pugi::xml_node>&, bool) override { return Success(); }
            Result<void> End(pugi::xml_node body) override
            {
                dump = DumpTree(body);
                return Success();
            }
            void Restart() override { dump.clear(); }
        } keeping;
        if (!StreamHtmlUtf8(utf8, keeping, nullptr, chunkBytes))
            return L"error";
        return keeping.dump;
    }

    inline std::wstring WholeBody(std::string_view utf8)
    {
        pugi::xml_document doc;
        if (!ParseHtmlUtf8(utf8, doc))
            return L"error";
        const pugi::xml_node html = doc.document_element();
        const pugi::xml_node body = html.child(L"body");
        return DumpTree(body ? body : html);
    }

    inline Walks WalkBothWays(std::string_view utf8, const ElementPresenter& presenter, std::size_t chunkBytes,
                              const std::filesystem::path& folder = {})
    {
        WalkContext context;
        context.presenter = &presenter;
        context.baseDirectory = folder;
        context.allowedFolder = folder;
        Walks walks;
        walks.whole = Stored(WalkHtmlUtf8(utf8, context, nullptr, std::numeric_limits<std::size_t>::max()));
        walks.streamed = Stored(WalkHtmlUtf8(utf8, context, nullptr, chunkBytes));
        HelperThread renderer;
        context.renderer = &renderer;
        walks.shared = Stored(WalkHtmlUtf8(utf8, context, nullptr, chunkBytes));
        return walks;
    }
}
