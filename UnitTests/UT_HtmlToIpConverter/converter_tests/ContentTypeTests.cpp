#include "ContentTypeTests.h"

CConvertHtmlWithCssStylesTest::CConvertHtmlWithCssStylesTest()
{
    InitTestDescription(*this, L"Convert HTML with CSS styles", L"HtmlToIpConverter");
}

void CConvertHtmlWithCssStylesTest::run()
{
}

CConvertHtmlWithComplexTableTest::CConvertHtmlWithComplexTableTest()
{
    InitTestDescription(*this, L"Convert HTML with complex table", L"HtmlToIpConverter");
}

void CConvertHtmlWithComplexTableTest::run()
{
}

CConvertHtmlWithMixedContentTest::CConvertHtmlWithMixedContentTest()
{
    InitTestDescription(*this, L"Convert HTML with mixed content types", L"HtmlToIpConverter");
}

void CConvertHtmlWithMixedContentTest::run()
{
}

CConvertHtmlWithListsTest::CConvertHtmlWithListsTest()
{
    InitTestDescription(*this, L"Convert HTML with lists", L"HtmlToIpConverter");
}

void CConvertHtmlWithListsTest::run()
{
}

CConvertHtmlWithHeadingsTest::CConvertHtmlWithHeadingsTest()
{
    InitTestDescription(*this, L"Convert HTML with headings", L"HtmlToIpConverter");
}

void CConvertHtmlWithHeadingsTest::run()
{
}

CConvertHtmlWithLineBreaksTest::CConvertHtmlWithLineBreaksTest()
{
    InitTestDescription(*this, L"Convert HTML with line breaks", L"HtmlToIpConverter");
}

void CConvertHtmlWithLineBreaksTest::run()
{
}

CConvertMultipleFilesSequentiallyTest::CConvertMultipleFilesSequentiallyTest()
{
    InitTestDescription(*this, L"Convert multiple files sequentially", L"HtmlToIpConverter");
}

void CConvertMultipleFilesSequentiallyTest::run()
{
}
