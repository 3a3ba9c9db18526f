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

#include "converter/IpContentRecords.h"

#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/LatexEquationParser.h>
#include <HtmlToIp/PictureParser.h>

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
        const PictureParser* pictures = nullptr;
        const LatexEquationParser* formulas = nullptr;
        // Relative picture sources are read from here.
        std::filesystem::path baseDirectory;
    };

    std::vector<ContentRecord> WalkHtmlDocument(const pugi::xml_document& document, const WalkContext& context);
}
