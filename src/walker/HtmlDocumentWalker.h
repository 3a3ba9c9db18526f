#pragma once
// Walks the DOM of an HTML document and turns what a reader sees into content
// records, in document order: paragraphs (with their style-sheet alignment
// and width), headings, list items, tables, pictures (img and inline svg),
// formulas (elements of class "latex") and line breaks between blocks.
// Scripts, styles and hidden elements are left out. Iterative: any nesting
// depth is fine.
//
// A picture or formula that sits deeper inside a paragraph's inline markup
// (say <p><b><img></b></p>) follows the text of the run it was found in;
// one that is a direct child of the paragraph keeps its exact place.

#include "common/Result.h"
#include "html/HtmlReader.h"
#include "platform/FileSystem.h"
#include "walker/ContentRecords.h"

#include <HtmlToIp/Types.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    class ElementPresenter;
    class HelperThread;

    struct WalkContext
    {
        // The converter's style sheet, compiled once for all elements.
        const ElementPresenter* presenter = nullptr;
        // Display units of the quantities in SVG pictures.
        const UnitMappings* unitMappings = nullptr;
        double pictureDpi = 96.0;
        // Picture files are read through this, relative ones from
        // baseDirectory, and only from inside allowedFolder.
        platform::FileSystem* files = nullptr;
        std::filesystem::path baseDirectory;
        std::filesystem::path allowedFolder;
        // Learns what the walk left out or cut short, when given.
        struct WalkReport* report = nullptr;
        // Shares the rendering of paragraph, heading and list item texts
        // with the walk's thread, when given: one walk at a time.
        HelperThread* renderer = nullptr;
    };

    // What a walk could not keep as it was, for the converter's warnings.
    struct WalkReport
    {
        std::size_t refusedPictures = 0; // picture files the local-resource rule refused
        std::size_t failedPictures = 0;  // other pictures that could not be loaded
        std::size_t cappedTables = 0;    // tables whose spans were not expanded (kMaxTableCells)
        // Names of elements whose content has no IP form and was left out
        // (video, iframe, form controls ...), each once, in document order.
        std::vector<std::wstring> omittedElements;
    };

    // The records of a document in well-formed UTF-8, parsed and walked in
    // pieces (StreamHtmlUtf8): what a conversion holds at once is the
    // records, the input and about a chunk of markup's tree, not the whole
    // document's tree twice over. A picture that cannot be loaded becomes an
    // IpPicture with its errorMessage; the walk fails only when memory runs
    // out (OutOfMemory). Parse errors as ParseHtmlUtf8's; report, when given,
    // learns what the depth cap flattened; chunkBytes as for StreamHtmlUtf8
    // (SIZE_MAX: the document in one piece). Throws only std::bad_alloc.
    Result<std::vector<ContentRecord>> WalkHtmlUtf8(std::string_view utf8, const WalkContext& context,
                                                    HtmlParseReport* report = nullptr,
                                                    std::size_t chunkBytes = 0);
}
