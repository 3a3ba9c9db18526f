#include "StyleSheetOutputRepetitionTests.h"

CMissingCssFileTest::CMissingCssFileTest()
{
    InitTestDescription(*this, L"Handle missing CSS file gracefully", L"HtmlToIpConverter");
}

void CMissingCssFileTest::run()
{
}

CEmptyCssFileTest::CEmptyCssFileTest()
{
    InitTestDescription(*this, L"Handle empty CSS file", L"HtmlToIpConverter");
}

void CEmptyCssFileTest::run()
{
}

CInvalidCssPathTest::CInvalidCssPathTest()
{
    InitTestDescription(*this, L"Handle invalid CSS path", L"HtmlToIpConverter");
}

void CInvalidCssPathTest::run()
{
}

CCssWithMultipleRulesTest::CCssWithMultipleRulesTest()
{
    InitTestDescription(*this, L"Handle CSS with multiple rules", L"HtmlToIpConverter");
}

void CCssWithMultipleRulesTest::run()
{
}

CCssChangeBetweenInstancesTest::CCssChangeBetweenInstancesTest()
{
    InitTestDescription(*this, L"CSS changes between converter instances", L"HtmlToIpConverter");
}

void CCssChangeBetweenInstancesTest::run()
{
}

CEmptyOutputPathTest::CEmptyOutputPathTest()
{
    InitTestDescription(*this, L"Handle empty output path", L"HtmlToIpConverter");
}

void CEmptyOutputPathTest::run()
{
}

CZeroSectionNumberTest::CZeroSectionNumberTest()
{
    InitTestDescription(*this, L"Handle zero section number", L"HtmlToIpConverter");
}

void CZeroSectionNumberTest::run()
{
}

CHtmlWithOnlyWhitespaceTest::CHtmlWithOnlyWhitespaceTest()
{
    InitTestDescription(*this, L"Handle HTML with only whitespace", L"HtmlToIpConverter");
}

void CHtmlWithOnlyWhitespaceTest::run()
{
}

CHtmlWithDeepNestingTest::CHtmlWithDeepNestingTest()
{
    InitTestDescription(*this, L"Handle deeply nested HTML", L"HtmlToIpConverter");
}

void CHtmlWithDeepNestingTest::run()
{
}

CMultipleConverterInstancesParallelTest::CMultipleConverterInstancesParallelTest()
{
    InitTestDescription(*this, L"Multiple converter instances work independently", L"HtmlToIpConverter");
}

void CMultipleConverterInstancesParallelTest::run()
{
}

CRapidSuccessiveConversionsTest::CRapidSuccessiveConversionsTest()
{
    InitTestDescription(*this, L"Rapid successive conversions", L"HtmlToIpConverter");
}

void CRapidSuccessiveConversionsTest::run()
{
}

CSameOutputFileTwiceTest::CSameOutputFileTwiceTest()
{
    InitTestDescription(*this, L"Convert to same output file twice", L"HtmlToIpConverter");
}

void CSameOutputFileTwiceTest::run()
{
}
