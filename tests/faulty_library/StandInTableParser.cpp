// TableParser of the stand-in: one row a tr of the outer table, one cell a
// td or th, the first row of a thead as the header, the caption as title.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/TableParser.h>

#include <algorithm>
#include <cwctype>
#include <optional>

namespace HtmlToIp
{
    namespace
    {
        // Holds the parse state between tags. row is engaged while a row is open, cell while a
        // cell is open, and caption while a caption collects text. A cell is only opened inside a
        // row, which EndCell relies on.
        struct TableScan
        {
            IpTable table;
            std::optional<std::vector<std::wstring>> row;
            bool rowInHead = false;
            std::optional<std::wstring> cell;
            bool inHead = false;
            std::optional<std::wstring> caption;
            bool thAsRow = false;

            void EndCell()
            {
                if (cell)
                    row->push_back(StandIn::Trim(*cell));
                cell.reset();
            }
            void EndRow()
            {
                EndCell();
                if (!row)
                    return;
                // The first head row becomes the header, its cells joined by '|', so "A" and "B"
                // give "A|B". Later head rows, or every head row under "th-as-row", go to the body
                // rows.
                if (rowInHead && !thAsRow && table.header.empty())
                {
                    for (std::size_t i = 0; i < row->size(); ++i)
                        table.header += (i ? L"|" : L"") + (*row)[i];
                }
                else
                    table.rows.push_back(*row);
                row.reset();
            }
            void StartRow(bool inHeadSection)
            {
                // Starting a row closes any open cell and row first, so a missing </tr> still
                // keeps the earlier row.
                EndRow();
                row.emplace();
                rowInHead = inHeadSection;
            }
        };

        std::wstring TagName(const std::wstring& tag)
        {
            // Skips "<" or "</" and reads letters and digits, lowered, so "<TD class=x>" gives
            // "td". The caller skips tags shorter than three characters, so tag[1] exists.
            std::size_t start = tag[1] == L'/' ? 2 : 1, end = start;
            while (end < tag.size() && std::iswalnum(tag[end]))
                ++end;
            return StandIn::Lower(tag.substr(start, end - start));
        }
    }

    TableParser::TableParser(const CssParser* css) : cssParser(css)
    {
        StandIn::Call("TableParser").ThrowIfSet();
    }

    TableParser::~TableParser() = default;

    IpTable TableParser::Parse(const std::wstring& html) const
    {
        StandIn::Call call("TableParser.Parse");
        call.ThrowIfSet();
        const std::string rows = call.Fault("rows").value_or("");
        TableScan scan;
        scan.thAsRow = rows == "th-as-row";
        int depth = 0;
        for (std::size_t i = 0; i < html.size();)
        {
            if (html[i] != L'<')
            {
                // Caption text takes priority, so a caption never also feeds a cell.
                if (scan.caption)
                    *scan.caption += html[i];
                else if (scan.cell)
                    *scan.cell += html[i];
                ++i;
                continue;
            }
            // An unclosed '<' takes the rest of the input as one tag, and the scan then ends.
            const auto end = std::min(html.find(L'>', i), html.size() - 1);
            const std::wstring tag = html.substr(i, end - i + 1);
            i = end + 1;
            if (tag.size() < 3)
                continue;
            const std::wstring name = TagName(tag);
            const bool closing = tag[1] == L'/';
            // The depth counts table nesting, so that only tags of the outermost table shape the
            // result.
            if (name == L"table")
                depth += closing ? -1 : 1;
            // The closing tag of the outer table counts as outer even though depth is already back
            // to 0. Tags before the first <table> have depth 0 and are ignored.
            const bool outer = depth == 1 || (name == L"table" && closing && depth == 0);
            // Tags of inner tables do not open rows or cells, but inner text still reaches the
            // open outer cell with a space for each tag. Under "count-inner", an inner <tr> opens
            // a row.
            if (!outer && !(rows == "count-inner" && name == L"tr" && !closing))
            {
                if (scan.cell && name != L"table")
                    *scan.cell += L' ';
                continue;
            }
            if (name == L"caption" && !closing)
                scan.caption.emplace();
            else if (name == L"caption")
            {
                scan.table.title = StandIn::Trim(scan.caption.value_or(L""));
                scan.caption.reset();
            }
            else if (name == L"thead")
                scan.inHead = !closing;
            else if (name == L"tr" && !closing)
                scan.StartRow(scan.inHead);
            else if (name == L"tr")
                scan.EndRow();
            else if ((name == L"td" || name == L"th") && !closing)
            {
                // A td or th outside any tr opens a row of its own.
                if (!scan.row)
                    scan.StartRow(scan.inHead);
                // Ending the previous cell first lets a row of cells without </td> still split
                // into separate cells.
                scan.EndCell();
                scan.cell.emplace();
            }
            else if (name == L"td" || name == L"th")
                scan.EndCell();
        }
        // Flushes a row or cell left open when the input ends.
        scan.EndRow();

        IpTable& table = scan.table;
        // The widest row is measured before the row faults, so "pad-short" fills every row to that
        // width with empty strings.
        std::size_t widest = 0;
        for (const auto& r : table.rows)
            widest = std::max(widest, r.size());
        if (rows == "none")
            table.rows.clear();
        else if (rows == "drop-last" && !table.rows.empty())
            table.rows.pop_back();
        else if (rows == "duplicate-last" && !table.rows.empty())
            table.rows.push_back(table.rows.back());
        else if (rows == "drop-short")
            table.rows.erase(std::remove_if(table.rows.begin(), table.rows.end(),
                                            [&](const auto& r) { return r.size() < widest; }),
                             table.rows.end());
        else if (rows == "pad-short")
            for (auto& r : table.rows)
                r.resize(widest);
        if (call.Fault("header") == "none")
            table.header.clear();
        // A table without a caption, or with a blank one, gets the title "Table".
        if (call.Fault("title") == "none" || table.title.empty())
            table.title = L"Table";
        return table;
    }
}
