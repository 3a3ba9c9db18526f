/*
 * Turns a table element into an IpTable. The table's children are sorted into one head group, one
 * foot group and any number of body groups, and each group is laid on a grid by ExpandGroup. The
 * grid rows then become the header and the rows: head rows first, then bodies in document order,
 * then foot rows, whatever order the markup gives them. Empty cells added by spans are drawn from
 * a local SpanCellBudget of at most kMaxTableCells, and what it spends is later taken off a shared
 * budget when one is passed. Cell text is either rendered here or listed in cellsLater for the
 * caller.
 */
#include "table/TableBuilder.h"

#include "common/AsciiText.h"
#include "css/ElementPresentation.h"
#include "html/HtmlSerializer.h"
#include "text/InlineText.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // The largest spans HTML itself honours.
        constexpr long kMaxColspan = 1000;
        // Used as the upper clamps in SpanAttribute, so "colspan=5000" reads as 1000.
        constexpr long kMaxRowspan = 65534;

        // Matches only element nodes, comparing ASCII names without regard to case.
        bool IsElement(const pugi::xml_node& node, std::wstring_view name)
        {
            return node.type() == pugi::node_element && EqualsAsciiNoCase(node.name(), name);
        }

        // The leading digits of an attribute value as HTML reads a span
        // ("2", " 3 ", "4px"); fallback when there are none.
        long SpanAttribute(const pugi::xml_node& cell, const wchar_t* name, long fallback, long minimum, long maximum)
        {
            // A missing attribute gives a value with no digit, so the span falls back.
            const wchar_t* value = cell.attribute(name).value();
            while (IsHtmlWhitespace(*value))
                ++value;
            if (*value == L'+')
                ++value;
            if (*value < L'0' || *value > L'9')
                return fallback;
            long number = 0;
            for (; *value >= L'0' && *value <= L'9'; ++value)
                number = std::min(number * 10 + (*value - L'0'), maximum);
            // Raises too-small values: colspan="0" becomes 1, while rowspan keeps 0 because its
            // minimum is 0.
            return std::clamp(number, minimum, maximum);
        }

        struct RowGroup
        {
            std::vector<pugi::xml_node> rows;
        };

        // Takes only direct tr children; rows nested deeper (for example in an inner table) are
        // not collected.
        void CollectRows(const pugi::xml_node& section, RowGroup& group)
        {
            for (const pugi::xml_node& child : section.children())
                if (IsElement(child, L"tr"))
                    group.rows.push_back(child);
        }

        // A row of the grid: the cell element at each position, null where
        // a span covers it.
        using CellRow = std::vector<pugi::xml_node>;

        // Lays the rows of one group on a grid: a cell spanning several
        // columns or rows leaves null positions where it covers them
        // (rowspan="0" covers the rest of the group).
        void ExpandGroup(const RowGroup& group, SpanCellBudget& budget, std::vector<CellRow>& out)
        {
            // Takes n span cells from the budget; false (and capped) when it has not that many.
            auto spend = [&](std::size_t n) {
                // When the request is too big, nothing is spent and the budget is emptied. Every
                // later request of one or more cells then fails too.
                if (n > budget.left)
                {
                    budget.capped = true;
                    budget.left = 0;
                    return false;
                }
                budget.left -= n;
                return true;
            };
            // coveredThrough[c]: the last row index of the group that a cell
            // from an earlier row covers in column c.
            std::vector<std::size_t> coveredThrough;
            // The vector is made fresh for each group, so a rowspan never reaches past the group
            // it started in.
            for (std::size_t rowIndex = 0; rowIndex < group.rows.size(); ++rowIndex)
            {
                // SIZE_MAX marks a column that no span from an earlier row has reached.
                auto isCovered = [&](std::size_t column) {
                    return column < coveredThrough.size() && coveredThrough[column] != SIZE_MAX &&
                           coveredThrough[column] >= rowIndex;
                };
                CellRow cells;
                std::size_t column = 0;
                for (const pugi::xml_node& cell : group.rows[rowIndex].children())
                {
                    if (!IsElement(cell, L"td") && !IsElement(cell, L"th"))
                        continue;
                    // Covered positions before the cell become null entries, one budget cell each.
                    // Once the budget runs out, the cell takes the covered position itself.
                    for (; isCovered(column) && spend(1); ++column)
                        cells.emplace_back();
                    auto colspan = static_cast<std::size_t>(SpanAttribute(cell, L"colspan", 1, 1, kMaxColspan));
                    long rowspan = SpanAttribute(cell, L"rowspan", 1, 0, kMaxRowspan);
                    // Once capped, every later cell is 1×1 and records no coverage. Only the extra
                    // columns are charged here; rows a rowspan covers are charged when later rows
                    // fill them.
                    if (budget.capped || !spend(colspan - 1))
                    {
                        colspan = 1;
                        rowspan = 1;
                    }
                    cells.push_back(cell);
                    // The colspan-1 positions after the cell stay null.
                    cells.resize(cells.size() + colspan - 1);
                    if (rowspan != 1)
                    {
                        // The last covered row index. rowIndex 1 with rowspan 3 gives 3, and
                        // rowspan 0 gives the group's last row. A value past the group only means
                        // that no later row is left to cover.
                        const std::size_t last =
                            rowspan == 0 ? group.rows.size() - 1 : rowIndex + static_cast<std::size_t>(rowspan) - 1;
                        // New columns start uncovered (SIZE_MAX).
                        if (coveredThrough.size() < column + colspan)
                            coveredThrough.resize(column + colspan, SIZE_MAX);
                        // Overwrites any coverage these columns had from an earlier span.
                        std::fill(coveredThrough.begin() + static_cast<std::ptrdiff_t>(column),
                                  coveredThrough.begin() + static_cast<std::ptrdiff_t>(column + colspan), last);
                    }
                    column += colspan;
                }
                // Positions after the row's own cells that a rowspan covers.
                std::size_t end = coveredThrough.size();
                // Finds the rightmost covered column past the row's own cells. Every position up
                // to it is then filled with null, even uncovered gaps: with one cell of its own
                // and only column 3 covered, columns 1 to 3 are null.
                while (end > column && !isCovered(end - 1))
                    --end;
                for (; column < end && spend(1); ++column)
                    cells.emplace_back();
                // A row with no cells is still kept as an empty grid row.
                out.push_back(std::move(cells));
            }
        }

        // True when the row holds at least one th and no td; other children do not count either
        // way.
        bool IsHeaderOnlyRow(const pugi::xml_node& row)
        {
            bool anyCell = false;
            for (const pugi::xml_node& cell : row.children())
            {
                if (IsElement(cell, L"td"))
                    return false;
                anyCell = anyCell || IsElement(cell, L"th");
            }
            return anyCell;
        }

        // A null position leaves nothing between its separators: [A, null, B] gives "A||B".
        std::wstring JoinHeader(const CellRow& cells, const ElementPresenter& presenter)
        {
            std::wstring header;
            for (std::size_t i = 0; i < cells.size(); ++i)
            {
                if (i > 0)
                    header += L'|';
                if (cells[i])
                    header += RenderParagraphText(cells[i], presenter);
            }
            return header;
        }
    }

    // Builds a presenter from css and delegates, with no shared budget and no cellsLater.
    IpTable BuildTable(const pugi::xml_node& tableElement, const StyleRules* css)
    {
        if (!IsElement(tableElement, L"table"))
            return IpTable();
        return BuildTable(tableElement, ElementPresenter(css));
    }

    IpTable BuildTable(const pugi::xml_node& tableElement, const ElementPresenter& presenter, SpanCellBudget* shared,
                       std::vector<TableCell>* cellsLater)
    {
        IpTable table;
        if (!IsElement(tableElement, L"table"))
            return table;
        // The budget starts at kMaxTableCells, or lower when the shared budget has less left.
        SpanCellBudget budget;
        if (shared)
            budget.left = std::min(shared->left, kMaxTableCells);
        // The markup is serialized here only when the cell text is also rendered here.
        if (!cellsLater)
            table.html = SerializeOuterHtml(tableElement);

        bool haveCaption = false;
        RowGroup head;
        RowGroup foot;
        bool haveHead = false;
        bool haveFoot = false;
        std::vector<RowGroup> bodies;
        bool lastWasLooseRow = false;
        for (const pugi::xml_node& child : tableElement.children())
        {
            const bool looseRow = IsElement(child, L"tr");
            // Only the first caption, thead and tfoot take those roles. Later theads and tfoots
            // are treated as bodies, and later captions are ignored.
            if (IsElement(child, L"caption") && !haveCaption)
            {
                haveCaption = true;
                std::wstring title = RenderPlainText(child, presenter);
                // An empty caption text leaves title as the default IpTable gives it.
                if (!title.empty())
                    table.title = std::move(title);
            }
            else if (IsElement(child, L"thead") && !haveHead)
            {
                haveHead = true;
                CollectRows(child, head);
            }
            else if (IsElement(child, L"tfoot") && !haveFoot)
            {
                haveFoot = true;
                CollectRows(child, foot);
            }
            else if (IsElement(child, L"thead") || IsElement(child, L"tbody") || IsElement(child, L"tfoot"))
            {
                bodies.emplace_back();
                CollectRows(child, bodies.back());
            }
            else if (looseRow)
            {
                // Rows directly in the table (a DOM not built by an HTML
                // parser) form one implicit body per run.
                if (!lastWasLooseRow)
                    bodies.emplace_back();
                // Consecutive tr children share one body; any other child node between them ends
                // the run, so the next tr starts a new body.
                bodies.back().rows.push_back(child);
            }
            lastWasLooseRow = looseRow;
        }

        // The budget is spent head first, then bodies, then foot, so when it runs short the foot's
        // spans are the first to collapse.
        std::vector<CellRow> headRows;
        ExpandGroup(head, budget, headRows);
        std::vector<CellRow> bodyRows;
        for (const RowGroup& body : bodies)
            ExpandGroup(body, budget, bodyRows);
        std::vector<CellRow> footRows;
        ExpandGroup(foot, budget, footRows);

        // The header comes from the first grid row of thead. When thead has no rows, it comes from
        // the first body row, if that row is header-only. Either way that row leaves the rows.
        if (!headRows.empty())
        {
            table.header = JoinHeader(headRows.front(), presenter);
            headRows.erase(headRows.begin());
        }
        else if (!bodies.empty() && !bodies.front().rows.empty() && IsHeaderOnlyRow(bodies.front().rows.front()))
        {
            // bodyRows starts with the first body's first row, because bodies expand in order and
            // that body has at least one row.
            table.header = JoinHeader(bodyRows.front(), presenter);
            bodyRows.erase(bodyRows.begin());
        }

        if (shared)
        {
            // Takes off what this table spent: a shared budget of 150000 gives a local one of
            // 100000, and if 40000 are left it drops to 90000.
            shared->left -= std::min(shared->left, kMaxTableCells) - budget.left;
            shared->capped = shared->capped || budget.capped;
        }

        table.rows.reserve(headRows.size() + bodyRows.size() + footRows.size());
        for (const auto* part : {&headRows, &bodyRows, &footRows})
            for (const CellRow& cells : *part)
            {
                const std::size_t row = table.rows.size();
                // Each row is as wide as its grid row, so rows may differ in length. Null
                // positions stay empty strings.
                table.rows.emplace_back(cells.size());
                for (std::size_t column = 0; column < cells.size(); ++column)
                {
                    if (!cells[column])
                        continue;
                    // Entries are listed row by row and left to right within each row.
                    if (cellsLater)
                        cellsLater->push_back({row, column, cells[column]});
                    else
                        table.rows[row][column] = RenderParagraphText(cells[column], presenter);
                }
            }
        return table;
    }
}
