#include "CssParserCoreTests.h"

CCssParserLoadTest::CCssParserLoadTest()
{
    InitTestDescription(*this, L"CssParser LoadFromFile method", L"CssParser");
}

void CCssParserLoadTest::run()
{
}

CCssParserGetValueTest::CCssParserGetValueTest()
{
    InitTestDescription(*this, L"CssParser GetValue method", L"CssParser");
}

void CCssParserGetValueTest::run()
{
}

CCssParserGetWidthTest::CCssParserGetWidthTest()
{
    InitTestDescription(*this, L"CssParser GetWidth method", L"CssParser");
}

void CCssParserGetWidthTest::run()
{
}

CCssParserGetAlignmentTest::CCssParserGetAlignmentTest()
{
    InitTestDescription(*this, L"CssParser GetHorizontalAlignment method", L"CssParser");
}

void CCssParserGetAlignmentTest::run()
{
}

CCssParserMultipleSelectorsTest::CCssParserMultipleSelectorsTest()
{
    InitTestDescription(*this, L"CssParser with multiple selectors", L"CssParser");
}

void CCssParserMultipleSelectorsTest::run()
{
}

CCssParserCommentsTest::CCssParserCommentsTest()
{
    InitTestDescription(*this, L"CssParser handling CSS comments", L"CssParser");
}

void CCssParserCommentsTest::run()
{
}

CCssParserNestedSelectorsTest::CCssParserNestedSelectorsTest()
{
    InitTestDescription(*this, L"CssParser compound selectors", L"CssParser");
}

void CCssParserNestedSelectorsTest::run()
{
}

CCssParserInvalidCssTest::CCssParserInvalidCssTest()
{
    InitTestDescription(*this, L"CssParser handling invalid CSS", L"CssParser");
}

void CCssParserInvalidCssTest::run()
{
}

CCssParserMissingFileTest::CCssParserMissingFileTest()
{
    InitTestDescription(*this, L"CssParser handling missing file", L"CssParser");
}

void CCssParserMissingFileTest::run()
{
}
