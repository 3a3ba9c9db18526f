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
#include "platform/FileSystem.h"
#include "walker/ContentRecords.h"

#include <HtmlToIp/Types.h>

#include <pugixml.hpp>

#include <filesystem>
#include <vector>

namespace HtmlToIp::detail
{
    class ElementPresenter;

    struct WalkContext
    {
        // The converter's style sheet, compiled once for all elements.
        const ElementPresenter* presenter = nullptr;
        // Display units of the quantities in SVG pictures.
        const UnitMappings* unitMappings = nullptr;
        double pictureDpi = 96.0;
        // Picture files are read through this, relative ones from baseDirectory.
        platform::FileSystem* files = nullptr;
        std::filesystem::path baseDirectory;
    };

    // A picture that cannot be loaded becomes an IpPicture with its
    // errorMessage; the walk fails only when memory runs out (OutOfMemory).
    // Throws only std::bad_alloc.
    Result<std::vector<ContentRecord>> WalkHtmlDocument(const pugi::xml_document& document, const WalkContext& context);
}
