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

namespace HtmlToIp::detail
{
    class ElementPresenter;

    // tableElement should be a <table> element; any other node (or a null
    // one) gives a default IpTable. css may be null. Linear in the table's
    // size (plus the cells that its spans cover). Never throws but std::bad_alloc.
    IpTable BuildTable(const pugi::xml_node& tableElement, const StyleRules* css = nullptr);

    // The same with a presenter made once (css/ElementPresentation.h), for
    // callers that build many tables with one style sheet.
    IpTable BuildTable(const pugi::xml_node& tableElement, const ElementPresenter& presenter);
}
