#include "TableParserTests.h"

CTableParserBasicTest::CTableParserBasicTest()
{
    InitTestDescription(*this, L"TableParser basic table parsing", L"TableParser");
}

void CTableParserBasicTest::run()
{
}

CTableParserWithHeaderTest::CTableParserWithHeaderTest()
{
    InitTestDescription(*this, L"TableParser with thead element", L"TableParser");
}

void CTableParserWithHeaderTest::run()
{
}

CTableParserWithCaptionTest::CTableParserWithCaptionTest()
{
    InitTestDescription(*this, L"TableParser with caption element", L"TableParser");
}

void CTableParserWithCaptionTest::run()
{
}

CTableParserMultipleRowsTest::CTableParserMultipleRowsTest()
{
    InitTestDescription(*this, L"TableParser with multiple rows", L"TableParser");
}

void CTableParserMultipleRowsTest::run()
{
}

CTableParserEmptyTableTest::CTableParserEmptyTableTest()
{
    InitTestDescription(*this, L"TableParser with empty table", L"TableParser");
}

void CTableParserEmptyTableTest::run()
{
}

CTableParserColspanRowspanTest::CTableParserColspanRowspanTest()
{
    InitTestDescription(*this, L"TableParser with colspan and rowspan", L"TableParser");
}

void CTableParserColspanRowspanTest::run()
{
}

CTableParserNestedTablesTest::CTableParserNestedTablesTest()
{
    InitTestDescription(*this, L"TableParser with nested tables", L"TableParser");
}

void CTableParserNestedTablesTest::run()
{
}

CTableParserManyRowsTest::CTableParserManyRowsTest()
{
    InitTestDescription(*this, L"TableParser with many rows", L"TableParser");
}

void CTableParserManyRowsTest::run()
{
}

CTableParserManyColumnsTest::CTableParserManyColumnsTest()
{
    InitTestDescription(*this, L"TableParser with many columns", L"TableParser");
}

void CTableParserManyColumnsTest::run()
{
}

CTableParserMalformedTableTest::CTableParserMalformedTableTest()
{
    InitTestDescription(*this, L"TableParser handling malformed table", L"TableParser");
}

void CTableParserMalformedTableTest::run()
{
}

CTableParserMissingCellsTest::CTableParserMissingCellsTest()
{
    InitTestDescription(*this, L"TableParser with inconsistent cells", L"TableParser");
}

void CTableParserMissingCellsTest::run()
{
}
