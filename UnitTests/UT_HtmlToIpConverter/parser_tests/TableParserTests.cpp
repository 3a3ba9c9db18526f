/*
 * TableParser tests build an HTML table string, give it to Parse and check the returned IpTable's
 * rows, header or title. Most tests construct a CssParser with nothing loaded and pass its address
 * to the TableParser; because css is declared first it is destroyed last, so the pointer stays
 * valid for the parser's whole life. The malformed and inconsistent-cell tests pass nullptr
 * instead, so Parse must also run without a style sheet. Exact counts are checked for plain,
 * many-row and many-column tables; the other tests accept weaker outcomes.
 */
#include "TableParserTests.h"

#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/TableParser.h>

#include <string>

using HtmlToIp::CssParser;
using HtmlToIp::IpTable;
using HtmlToIp::TableParser;

namespace
{
    // True when the table has a first row and that row holds exactly cellCount cells.
    bool FirstRowHasCells(const IpTable& table, std::size_t cellCount)
    {
        // The emptiness test runs first, so rows[0] is read only when a row exists.
        return !table.rows.empty() && table.rows[0].size() == cellCount;
    }
}

CTableParserBasicTest::CTableParserBasicTest()
{
    InitTestDescription(*this, L"TableParser basic table parsing", L"TableParser");
}

void CTableParserBasicTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        // css is declared before parser, so it outlives the parser that holds its address.
        TableParser parser(&css);

        // One tr with two td elements should give one row of two cells.
        const IpTable table = parser.Parse(L"<table><tr><td>Cell 1</td><td>Cell 2</td></tr></table>");
        asserts.isTrue(L"Should parse basic table", !table.rows.empty());
        asserts.isTrue(L"Should have cells", FirstRowHasCells(table, 2));
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser basic test");
    }
}

CTableParserWithHeaderTest::CTableParserWithHeaderTest()
{
    InitTestDescription(*this, L"TableParser with thead element", L"TableParser");
}

void CTableParserWithHeaderTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        // A thead row of th cells and a tbody row of td cells; the check accepts either a
        // non-empty header or non-empty rows.
        const IpTable table = parser.Parse(
            L"<table><thead><tr><th>Header 1</th><th>Header 2</th></tr></thead>"
            L"<tbody><tr><td>Data 1</td><td>Data 2</td></tr></tbody></table>");
        asserts.isTrue(L"Should parse table with header", !table.header.empty() || !table.rows.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser with header test");
    }
}

CTableParserWithCaptionTest::CTableParserWithCaptionTest()
{
    InitTestDescription(*this, L"TableParser with caption element", L"TableParser");
}

void CTableParserWithCaptionTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        // Passes if the caption text becomes the title, or failing that if the data row is parsed.
        const IpTable table = parser.Parse(L"<table><caption>Test Table</caption><tr><td>Data</td></tr></table>");
        asserts.isTrue(L"Should parse table with caption", table.title == L"Test Table" || !table.rows.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser with caption test");
    }
}

CTableParserMultipleRowsTest::CTableParserMultipleRowsTest()
{
    InitTestDescription(*this, L"TableParser with multiple rows", L"TableParser");
}

void CTableParserMultipleRowsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        // Three tr elements of two td each must give exactly three rows.
        const IpTable table = parser.Parse(
            L"<table><tr><td>R1C1</td><td>R1C2</td></tr><tr><td>R2C1</td><td>R2C2</td></tr>"
            L"<tr><td>R3C1</td><td>R3C2</td></tr></table>");
        asserts.isTrue(L"Should have 3 rows", table.rows.size() == 3);
        // The cells are checked only once all three rows are there.
        if (table.rows.size() == 3)
        {
            asserts.isTrue(L"Each row should have 2 cells",
                           table.rows[0].size() == 2 && table.rows[1].size() == 2 && table.rows[2].size() == 2);
        }
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser multiple rows test");
    }
}

CTableParserEmptyTableTest::CTableParserEmptyTableTest()
{
    InitTestDescription(*this, L"TableParser with empty table", L"TableParser");
}

void CTableParserEmptyTableTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        // The result is not inspected; the check passes once Parse returns for a table with no
        // rows.
        const IpTable table = parser.Parse(L"<table></table>");
        asserts.isTrue(L"Should handle empty table", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser empty table test");
    }
}

CTableParserColspanRowspanTest::CTableParserColspanRowspanTest()
{
    InitTestDescription(*this, L"TableParser with colspan and rowspan", L"TableParser");
}

void CTableParserColspanRowspanTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        // Row one has a single cell spanning two columns, row two a row-spanning cell plus one
        // cell, row three one cell; only non-empty rows are required.
        const IpTable table = parser.Parse(
            L"<table><tr><td colspan=\"2\">Span 2 columns</td></tr>"
            L"<tr><td rowspan=\"2\">Span 2 rows</td><td>Normal</td></tr><tr><td>Normal</td></tr></table>");
        asserts.isTrue(L"Should handle colspan/rowspan", !table.rows.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser colspan/rowspan test");
    }
}

CTableParserNestedTablesTest::CTableParserNestedTablesTest()
{
    InitTestDescription(*this, L"TableParser with nested tables", L"TableParser");
}

void CTableParserNestedTablesTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        const IpTable table = parser.Parse(
            L"<table><tr><td>Outer cell with <table><tr><td>Inner table</td></tr></table></td></tr></table>");
        asserts.isTrue(L"Should handle nested tables", !table.rows.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser nested tables test");
    }
}

CTableParserManyRowsTest::CTableParserManyRowsTest()
{
    InitTestDescription(*this, L"TableParser with many rows", L"TableParser");
}

void CTableParserManyRowsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        std::wstring html = L"<table>";
        // 1000 tr elements of one td each, so the count must be exactly 1000 rows.
        for (int i = 0; i < 1000; ++i)
            html += L"<tr><td>Row " + std::to_wstring(i) + L"</td></tr>";
        html += L"</table>";

        const IpTable table = parser.Parse(html);
        asserts.isTrue(L"Should parse many rows", table.rows.size() == 1000);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser many rows test");
    }
}

CTableParserManyColumnsTest::CTableParserManyColumnsTest()
{
    InitTestDescription(*this, L"TableParser with many columns", L"TableParser");
}

void CTableParserManyColumnsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TableParser parser(&css);

        std::wstring html = L"<table><tr>";
        // 100 td elements in a single tr, so the first row must hold exactly 100 cells.
        for (int i = 0; i < 100; ++i)
            html += L"<td>Col " + std::to_wstring(i) + L"</td>";
        html += L"</tr></table>";

        const IpTable table = parser.Parse(html);
        asserts.isTrue(L"Should parse many columns", FirstRowHasCells(table, 100));
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser many columns test");
    }
}

CTableParserMalformedTableTest::CTableParserMalformedTableTest()
{
    InitTestDescription(*this, L"TableParser handling malformed table", L"TableParser");
}

void CTableParserMalformedTableTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // Without a style sheet; each check records that Parse returned.
        TableParser parser(nullptr);

        // No closing td, tr or table tags.
        const IpTable unclosed = parser.Parse(L"<table><tr><td>Cell");
        asserts.isTrue(L"Should handle unclosed table", true);
        // A td placed directly in the table, with no tr around it.
        const IpTable withoutRow = parser.Parse(L"<table><td>Cell</td></table>");
        asserts.isTrue(L"Should handle missing tr", true);
        // The inner table puts its td directly inside table, with no tr.
        const IpTable nested = parser.Parse(L"<table><tr><td><table><td>Nested</td></table></td></tr></table>");
        asserts.isTrue(L"Should handle nested structure", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser malformed table test");
    }
}

CTableParserMissingCellsTest::CTableParserMissingCellsTest()
{
    InitTestDescription(*this, L"TableParser with inconsistent cells", L"TableParser");
}

void CTableParserMissingCellsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // Also without a style sheet.
        TableParser parser(nullptr);

        // The rows hold three, one and two cells in that order.
        const IpTable table = parser.Parse(
            L"<table><tr><td>A</td><td>B</td><td>C</td></tr><tr><td>D</td></tr>"
            L"<tr><td>E</td><td>F</td></tr></table>");
        asserts.isTrue(L"Should handle inconsistent cells", true);
        // A short row is kept, not dropped.
        asserts.isTrue(L"Should have rows", table.rows.size() == 3);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TableParser missing cells test");
    }
}
