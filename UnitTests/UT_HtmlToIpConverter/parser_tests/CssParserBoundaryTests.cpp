#include "CssParserBoundaryTests.h"

CCssParserVeryLongSelectorTest::CCssParserVeryLongSelectorTest()
{
    InitTestDescription(*this, L"CssParser with very long selector names", L"CssParser");
}

void CCssParserVeryLongSelectorTest::run()
{
}

CCssParserManyRulesTest::CCssParserManyRulesTest()
{
    InitTestDescription(*this, L"CssParser with many CSS rules", L"CssParser");
}

void CCssParserManyRulesTest::run()
{
}

CCssParserWidthBoundariesTest::CCssParserWidthBoundariesTest()
{
    InitTestDescription(*this, L"CssParser width parsing boundary values", L"CssParser");
}

void CCssParserWidthBoundariesTest::run()
{
}

CCssParserParseAlignmentTest::CCssParserParseAlignmentTest()
{
    InitTestDescription(*this, L"CssParser ParseAlignmentValue method", L"CssParser");
}

void CCssParserParseAlignmentTest::run()
{
}

CCssParserMultiplePropertiesTest::CCssParserMultiplePropertiesTest()
{
    InitTestDescription(*this, L"CssParser with multiple properties per selector", L"CssParser");
}

void CCssParserMultiplePropertiesTest::run()
{
}

CCssParserCaseInsensitiveTest::CCssParserCaseInsensitiveTest()
{
    InitTestDescription(*this, L"CssParser case sensitivity handling", L"CssParser");
}

void CCssParserCaseInsensitiveTest::run()
{
}

CCssParserWhitespaceHandlingTest::CCssParserWhitespaceHandlingTest()
{
    InitTestDescription(*this, L"CssParser whitespace handling", L"CssParser");
}

void CCssParserWhitespaceHandlingTest::run()
{
}

CCssParserEmptySelectorTest::CCssParserEmptySelectorTest()
{
    InitTestDescription(*this, L"CssParser empty/missing selector handling", L"CssParser");
}

void CCssParserEmptySelectorTest::run()
{
}
