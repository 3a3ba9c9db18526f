#include "ConstructionTests.h"

CConstructorDefaultTest::CConstructorDefaultTest()
{
    InitTestDescription(*this, L"Constructor with default CSS path", L"HtmlToIpConverter");
}

void CConstructorDefaultTest::run()
{
}

CConstructorWithCssTest::CConstructorWithCssTest()
{
    InitTestDescription(*this, L"Constructor with CSS path", L"HtmlToIpConverter");
}

void CConstructorWithCssTest::run()
{
}

CWriteEmptyIPsTest::CWriteEmptyIPsTest()
{
    InitTestDescription(*this, L"WriteEmptyIPs creates file", L"HtmlToIpConverter");
}

void CWriteEmptyIPsTest::run()
{
}

CConvertValidHtmlTest::CConvertValidHtmlTest()
{
    InitTestDescription(*this, L"Convert valid HTML", L"HtmlToIpConverter");
}

void CConvertValidHtmlTest::run()
{
}

CConvertHtmlWithParagraphsTest::CConvertHtmlWithParagraphsTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithParagraphsTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithParagraphsTest::run()
{
}

CConvertHtmlWithTablesTest::CConvertHtmlWithTablesTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithTablesTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithTablesTest::run()
{
}

CConvertHtmlWithImagesTest::CConvertHtmlWithImagesTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithImagesTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithImagesTest::run()
{
}

CConvertHtmlSpecialCharsTest::CConvertHtmlSpecialCharsTest()
{
    InitTestDescription(*this, L"CConvertHtmlSpecialCharsTest", L"HtmlToIpConverter");
}

void CConvertHtmlSpecialCharsTest::run()
{
}

CConvertHtmlNestedElementsTest::CConvertHtmlNestedElementsTest()
{
    InitTestDescription(*this, L"CConvertHtmlNestedElementsTest", L"HtmlToIpConverter");
}

void CConvertHtmlNestedElementsTest::run()
{
}

CConvertEmptyHtmlTest::CConvertEmptyHtmlTest()
{
    InitTestDescription(*this, L"CConvertEmptyHtmlTest", L"HtmlToIpConverter");
}

void CConvertEmptyHtmlTest::run()
{
}

CConvertMalformedHtmlTest::CConvertMalformedHtmlTest()
{
    InitTestDescription(*this, L"CConvertMalformedHtmlTest", L"HtmlToIpConverter");
}

void CConvertMalformedHtmlTest::run()
{
}

CConvertHtmlWithLatexTest::CConvertHtmlWithLatexTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithLatexTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithLatexTest::run()
{
}

CConvertMultipleSectionsTest::CConvertMultipleSectionsTest()
{
    InitTestDescription(*this, L"CConvertMultipleSectionsTest", L"HtmlToIpConverter");
}

void CConvertMultipleSectionsTest::run()
{
}

CConvertFileNotFoundTest::CConvertFileNotFoundTest()
{
    InitTestDescription(*this, L"CConvertFileNotFoundTest", L"HtmlToIpConverter");
}

void CConvertFileNotFoundTest::run()
{
}
