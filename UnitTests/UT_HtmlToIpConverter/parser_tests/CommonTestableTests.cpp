#include "CommonTestableTests.h"

CCommonGetClassesTest::CCommonGetClassesTest()
{
    InitTestDescription(*this, L"Common::GetClasses utility function", L"Common");
}

void CCommonGetClassesTest::run()
{
}

CCommonGetInnerHtmlTest::CCommonGetInnerHtmlTest()
{
    InitTestDescription(*this, L"Common::GetInnerHtml utility function", L"Common");
}

void CCommonGetInnerHtmlTest::run()
{
}

CCommonGetOuterHtmlTest::CCommonGetOuterHtmlTest()
{
    InitTestDescription(*this, L"Common::GetOuterHtml utility function", L"Common");
}

void CCommonGetOuterHtmlTest::run()
{
}

CCommonConversionMapTest::CCommonConversionMapTest()
{
    InitTestDescription(*this, L"Common::ConversionMap static data", L"Common");
}

void CCommonConversionMapTest::run()
{
}

CCommonUtilsEmptyInputTest::CCommonUtilsEmptyInputTest()
{
    InitTestDescription(*this, L"Common utilities with empty input", L"Common");
}

void CCommonUtilsEmptyInputTest::run()
{
}
