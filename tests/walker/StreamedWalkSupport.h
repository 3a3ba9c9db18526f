#pragma once
// Walking one document both ways: parsed in one piece, and in pieces whose
// finished parts are walked and freed while the parser reads on; and the
// latter again with the texts' rendering shared with a second thread.

#include "converter/IpContentRecords.h"
#include "css/CssSheetParser.h"
#include "common/HelperThread.h"
#include "css/ElementPresentation.h"
#include "html/HtmlReader.h"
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
