// HTML tables become IpTables: title, header, rows and spans.
#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/TableParser.h>

#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"
#include "css/ElementPresentation.h"
#include "table/TableBuilder.h"
#include "text/InlineText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace HtmlToIp
{
    namespace
    {
        using Rows = std::vector<std::vector<std::wstring>>;

        // The expected values for one table: the header is its cells joined by '|', and rows keep
        // each row's own length.
        struct TableCase
        {
            const char* name;
            const wchar_t* html;
            const wchar_t* title;
            const wchar_t* header;
            Rows rows;
        };

        // The table of c, built directly through the public parser and built
        // with its cells left to the caller, then rendered: both must give
        // c's rows, and the cells left are the non-empty positions' cells,
        // in document order.
        void ExpectTable(const TableCase& c, bool checkTitle)
        {
            // A null stylesheet is passed, so cells carry only the formatting of their own tags.
            const IpTable table = TableParser(nullptr).Parse(c.html);
            // Span cases pass false here, so only their header and rows are compared.
            if (checkTitle)
            {
                EXPECT_EQ(table.title, c.title) << c.name;
            }
            EXPECT_EQ(table.header, c.header) << c.name;
            EXPECT_EQ(table.rows, c.rows) << c.name;

            // Second path: parse the same HTML, find the first table element, and build it with
            // cell rendering deferred to the caller.
            pugi::xml_document doc;
            ASSERT_TRUE(detail::ParseHtmlDocument(c.html, doc)) << c.name;
            const pugi::xml_node element = doc.find_node([](const pugi::xml_node& n) {
                return std::wstring_view(n.name()) == L"table";
            });
            const detail::ElementPresenter presenter(nullptr);
            std::vector<detail::TableCell> later;
            // Passing a vector asks BuildTable to leave the cell texts empty and list each cell in
            // it instead.
            IpTable deferred = detail::BuildTable(element, presenter, nullptr, &later);
            EXPECT_EQ(deferred.header, c.header) << c.name;
            // A deferred build also leaves the table's markup empty.
            EXPECT_TRUE(deferred.html.empty()) << c.name;
            for (std::size_t i = 0; i < later.size(); ++i)
            {
                const detail::TableCell& cell = later[i];
                if (i > 0)
                {
                    // Strictly increasing (row, column) pairs prove document order and that no
                    // position is listed twice.
                    EXPECT_TRUE(std::pair(later[i - 1].row, later[i - 1].column) < std::pair(cell.row, cell.column))
                        << c.name;
                }
                ASSERT_LT(cell.row, deferred.rows.size()) << c.name;
                ASSERT_LT(cell.column, deferred.rows[cell.row].size()) << c.name;
                std::wstring& text = deferred.rows[cell.row][cell.column];
                // A deferred position must still be empty before it is filled, so no cell text was
                // written in advance.
                EXPECT_TRUE(text.empty()) << c.name;
                // Rendering each listed cell with the same presenter must rebuild exactly the rows
                // of the direct parse.
                text = detail::RenderParagraphText(cell.element, presenter);
            }
            EXPECT_EQ(deferred.rows, c.rows) << c.name;
        }

        TEST(TableParser, BuildsTitleHeaderAndRows)
        {
            // A header comes from thead or from a leading row made only of th cells. A th beside a
            // td is data. The caption's whitespace collapses and its tags vanish, while a blank
            // caption leaves the default "Table". Header bars become "\|", bold becomes {b}..{/b},
            // and <br> becomes a newline.
            const TableCase cases[] = {
                {"basic", L"<table><tr><td>Cell 1</td><td>Cell 2</td></tr></table>", L"Table", L"",
                 {{L"Cell 1", L"Cell 2"}}},
                {"thead", L"<table><thead><tr><th>Header 1</th><th>Header 2</th></tr></thead><tbody><tr><td>Data 1</td><td>Data 2</td></tr></tbody></table>",
                 L"Table", L"Header 1|Header 2", {{L"Data 1", L"Data 2"}}},
                {"leading row of th cells", L"<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>",
                 L"Table", L"A|B", {{L"1", L"2"}}},
                {"th next to td is no header", L"<table><tr><th>k</th><td>v</td></tr></table>", L"Table", L"",
                 {{L"k", L"v"}}},
                {"caption", L"<table><caption> Test\n <b>Table</b> </caption><tr><td>Data</td></tr></table>",
                 L"Test Table", L"", {{L"Data"}}},
                {"empty caption keeps default", L"<table><caption> </caption></table>", L"Table", L"", {}},
                {"empty", L"<table></table>", L"Table", L"", {}},
                {"no table at all", L"<p>text</p>", L"Table", L"", {}},
                {"rows of unequal length stay short",
                 L"<table><tr><td>A</td><td>B</td><td>C</td></tr><tr><td>D</td></tr><tr><td>E</td><td>F</td></tr></table>",
                 L"Table", L"", {{L"A", L"B", L"C"}, {L"D"}, {L"E", L"F"}}},
                {"empty row is kept", L"<table><tr></tr><tr><td>x</td></tr></table>", L"Table", L"", {{}, {L"x"}}},
                {"tfoot comes last, extra thead rows first",
                 L"<table><tfoot><tr><td>sum</td></tr></tfoot><thead><tr><th>h</th></tr><tr><td>sub</td></tr></thead><tbody><tr><td>1</td></tr></tbody><tbody><tr><td>2</td></tr></tbody></table>",
                 L"Table", L"h", {{L"sub"}, {L"1"}, {L"2"}, {L"sum"}}},
                {"cells keep formatting, bars are escaped",
                 L"<table><tr><th>a|b</th></tr><tr><td><b>x</b> <br>y</td></tr></table>", L"Table", L"a\\|b",
                 {{L"{b}x{/b}\ny"}}},
                {"cells without tr", L"<table><td>Cell</td></table>", L"Table", L"", {{L"Cell"}}},
                {"unclosed table", L"<table><tr><td>Cell", L"Table", L"", {{L"Cell"}}},
            };
            for (const auto& c : cases)
                ExpectTable(c, true);
        }

        TEST(TableParser, SpanningCellsLeaveEmptyCellsWhereTheyReach)
        {
            // A spanning cell's text sits at its first position, and every other position it
            // covers gets an empty string. With rowspan=3 in column 1, row "c" gains a trailing
            // empty cell and the empty third row becomes two empty cells, but row "d" is
            // untouched. colspan=0, 'x' and rowspan=-4 count as 1, while "3px" counts as 3.
            const TableCase cases[] = {
                {"colspan and rowspan",
                 L"<table><tr><td colspan=\"2\">Span 2 columns</td></tr><tr><td rowspan=\"2\">Span 2 rows</td><td>Normal</td></tr><tr><td>Normal</td></tr></table>",
                 L"Table", L"", {{L"Span 2 columns", L""}, {L"Span 2 rows", L"Normal"}, {L"", L"Normal"}}},
                {"rowspan in the last column pads the following row",
                 L"<table><tr><td>a</td><td rowspan=3>b</td></tr><tr><td>c</td></tr><tr></tr><tr><td>d</td></tr></table>",
                 L"Table", L"", {{L"a", L"b"}, {L"c", L""}, {L"", L""}, {L"d"}}},
                {"rowspan=0 reaches the end of its group only",
                 L"<table><tbody><tr><td rowspan=0>a</td><td>b</td></tr><tr><td>c</td></tr></tbody><tbody><tr><td>d</td></tr></tbody></table>",
                 L"Table", L"", {{L"a", L"b"}, {L"", L"c"}, {L"d"}}},
                {"header colspan", L"<table><thead><tr><th colspan=2>Both</th><th>C</th></tr></thead><tr><td>1<td>2<td>3</table>",
                 L"Table", L"Both||C", {{L"1", L"2", L"3"}}},
                {"bad and huge spans are clamped",
                 L"<table><tr><td colspan=0>a</td><td colspan='x'>b</td><td rowspan=-4>c</td></tr><tr><td colspan=3px>d</td></tr></table>",
                 L"Table", L"", {{L"a", L"b", L"c"}, {L"d", L"", L""}}},
            };
            for (const auto& c : cases)
                ExpectTable(c, false);
            // A colspan of 999999 is clamped, leaving 1000 positions in the row.
            const TableParser parser(nullptr);
            const IpTable huge = parser.Parse(L"<table><tr><td colspan=999999>x</td></tr></table>");
            ASSERT_EQ(huge.rows.size(), 1u);
            EXPECT_EQ(huge.rows[0].size(), 1000u);
        }

        TEST(TableParser, NestedTableStaysInsideItsCell)
        {
            const TableParser parser(nullptr);
            // The inner table's text is folded into the outer cell: its cells are joined by a
            // space and its rows by a newline.
            const IpTable table = parser.Parse(
                L"<table><tr><td>Outer cell with <table><tr><td>Inner</td><td>table</td></tr><tr><td>row 2</td></tr></table></td><td>next</td></tr></table>");
            EXPECT_EQ(table.rows, (Rows{{L"Outer cell with\nInner table\nrow 2", L"next"}}));
            // An inner table with no tr still yields one outer cell holding "Nested".
            const IpTable malformed = parser.Parse(L"<table><tr><td><table><td>Nested</td></table></td></tr></table>");
            EXPECT_EQ(malformed.rows, (Rows{{L"Nested"}}));
        }

        TEST(TableParser, HtmlHoldsTheTablesOwnMarkup)
        {
            const TableParser parser(nullptr);
            // The html field keeps only the table and re-serializes it: the tag name is
            // lower-cased, the attribute value is quoted, the implied tbody and closing tags are
            // added, and &amp; stays escaped.
            const IpTable table = parser.Parse(L"<p>before</p><TABLE border=1><tr><td>a &amp; b</table><p>after</p>");
            EXPECT_EQ(table.html, L"<table border=\"1\"><tbody><tr><td>a &amp; b</td></tr></tbody></table>");
            // Parsing that html again yields the same html.
            EXPECT_EQ(parser.Parse(table.html).html, table.html);
        }

        TEST(TableParser, ManyRowsAndColumnsAreAllKept)
        {
            // 1000 one-cell rows and one row of 100 cells, checked at both ends so that nothing is
            // dropped or reordered.
            std::wstring rows = L"<table>";
            for (int i = 0; i < 1000; ++i)
                rows += L"<tr><td>Row " + std::to_wstring(i) + L"</td></tr>";
            rows += L"</table>";
            std::wstring columns = L"<table><tr>";
            for (int i = 0; i < 100; ++i)
                columns += L"<td>Col " + std::to_wstring(i) + L"</td>";
            columns += L"</tr></table>";

            const TableParser parser(nullptr);
            const IpTable tall = parser.Parse(rows);
            ASSERT_EQ(tall.rows.size(), 1000u);
            EXPECT_EQ(tall.rows.front(), std::vector<std::wstring>{L"Row 0"});
            EXPECT_EQ(tall.rows.back(), std::vector<std::wstring>{L"Row 999"});
            const IpTable wide = parser.Parse(columns);
            ASSERT_EQ(wide.rows.size(), 1u);
            ASSERT_EQ(wide.rows[0].size(), 100u);
            EXPECT_EQ(wide.rows[0][99], L"Col 99");
        }

        TEST(TableParser, CellsFollowTheStyleSheet)
        {
            CssParser css;
            // The .key rule makes the first cell bold, and the .note rule removes the span's "n"
            // from the second cell.
            css.rules[L".key"][L"font-weight"] = L"bold";
            css.rules[L".note"][L"display"] = L"none";
            const IpTable table =
                TableParser(&css).Parse(L"<table><tr><td class=key>k</td><td>v<span class=note>n</span></td></tr></table>");
            EXPECT_EQ(table.rows, (Rows{{L"{b}k{/b}", L"v"}}));
        }

        TEST(BuildTable, AcceptsAnXmlLoadedTableWithDirectRows)
        {
            pugi::xml_document doc;
            // Upper-case XML with rows directly under TABLE and no tbody, built with the default
            // arguments.
            doc.load_string(L"<TABLE><CAPTION>Xml</CAPTION><TR><TH>h</TH></TR><TR><TD>v</TD></TR></TABLE>");
            const IpTable table = detail::BuildTable(doc.first_child());
            EXPECT_EQ(table.title, L"Xml");
            EXPECT_EQ(table.header, L"h");
            EXPECT_EQ(table.rows, (Rows{{L"v"}}));
            // Passing the CAPTION element yields no rows, because only a table element is read.
            EXPECT_TRUE(detail::BuildTable(doc.first_child().first_child()).rows.empty()); // not a table
        }
    }
}
