#pragma once
// Walking one document both ways: whole, and in pieces while it is parsed.

#include "converter/IpContentRecords.h"
#include "css/CssSheetParser.h"
#include "css/ElementPresentation.h"
#include "html/HtmlReader.h"
#include "walker/HtmlDocumentWalker.h"

#include <filesystem>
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
        std::string whole;
        std::string streamed;
    };

    inline Walks WalkBothWays(std::string_view utf8, const ElementPresenter& presenter, std::size_t chunkBytes,
                              const std::filesystem::path& folder = {})
    {
        WalkContext context;
        context.presenter = &presenter;
        context.baseDirectory = folder;
        context.allowedFolder = folder;
        pugi::xml_document document;
        Walks walks;
        const Result<void> parsed = ParseHtmlUtf8(utf8, document);
        walks.whole = Stored(parsed ? WalkHtmlDocument(document, context)
                                    : Result<std::vector<ContentRecord>>(parsed.error()));
        walks.streamed = Stored(WalkHtmlUtf8(utf8, context, nullptr, chunkBytes));
        return walks;
    }
}
