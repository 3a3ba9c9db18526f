#pragma once
// Building an IpTable from a table element already in a DOM (rules in
// docs/tables.md): caption -> title (plain text), thead's first row or a
// leading row of th cells only -> header (cells' IP text joined by '|', a '|'
// inside a cell is escaped), every other tr -> one entry of rows with one IP
// text per cell; colspan/rowspan leave empty cells at the positions they
// cover; nested tables stay inside their cell. html is the element's markup.

#include <HtmlToIp/IpFileComponents.h>

#include "css/CssSheetParser.h"

#include <pugixml.hpp>

#include <cstddef>
#include <vector>

namespace HtmlToIp::detail
{
    class ElementPresenter;

    // The most empty cells that colspan and rowspan may add to one table.
    // Spans cost a cell per covered position, so a few bytes of markup could
    // otherwise ask for millions of cells.
    inline constexpr std::size_t kMaxTableCells = 100'000;
    // The same for all tables of one document together.
    inline constexpr std::size_t kMaxDocumentSpanCells = 1'000'000;

    // How many span cells a build may still add; capped turns true when a
    // span was not expanded for want of them. The table's own cells (and
    // their text) are always kept: past the cap a cell spans one position.
    struct SpanCellBudget
    {
        std::size_t left = kMaxTableCells;
        bool capped = false;
    };

    // tableElement should be a <table> element; any other node (or a null
    // one) gives a default IpTable. css may be null. Linear in the table's
    // size (plus the cells that its spans cover, at most kMaxTableCells).
    // Never throws but std::bad_alloc.
    IpTable BuildTable(const pugi::xml_node& tableElement, const StyleRules* css = nullptr);

    // A cell of rows whose text is left to the caller.
    struct TableCell
    {
        std::size_t row;
        std::size_t column;
        pugi::xml_node element; // its text: RenderParagraphText(element, presenter)
    };

    // The same with a presenter made once (css/ElementPresentation.h), for
    // callers that build many tables with one style sheet; budget, when
    // given, is shared with other tables (no more than kMaxTableCells of it
    // is spent on this one) and learns whether spans were capped. With
    // cellsLater, the cells of rows are left empty and listed there, in
    // document order, for the caller to render, and html is left empty for
    // the caller to serialize (the title and header are rendered here).
    IpTable BuildTable(const pugi::xml_node& tableElement, const ElementPresenter& presenter,
                       SpanCellBudget* budget = nullptr, std::vector<TableCell>* cellsLater = nullptr);
}
