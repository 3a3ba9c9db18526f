#include "TextParserTests.h"

CTextParserBasicTest::CTextParserBasicTest()
{
    InitTestDescription(*this, L"TextParser basic text parsing", L"TextParser");
}

void CTextParserBasicTest::run()
{
}

CTextParserHtmlEntitiesTest::CTextParserHtmlEntitiesTest()
{
    InitTestDescription(*this, L"TextParser HTML entity decoding", L"TextParser");
}

void CTextParserHtmlEntitiesTest::run()
{
}

CTextParserFormattingTest::CTextParserFormattingTest()
{
    InitTestDescription(*this, L"TextParser with formatting tags", L"TextParser");
}

void CTextParserFormattingTest::run()
{
}

CTextParserNestedTagsTest::CTextParserNestedTagsTest()
{
    InitTestDescription(*this, L"TextParser with nested tags", L"TextParser");
}

void CTextParserNestedTagsTest::run()
{
}

CTextParserSpecialCharsTest::CTextParserSpecialCharsTest()
{
    InitTestDescription(*this, L"TextParser with special characters", L"TextParser");
}

void CTextParserSpecialCharsTest::run()
{
}

CTextParserUnicodeTest::CTextParserUnicodeTest()
{
    InitTestDescription(*this, L"TextParser with Unicode characters", L"TextParser");
}

void CTextParserUnicodeTest::run()
{
}

CTextParserVeryLongTextTest::CTextParserVeryLongTextTest()
{
    InitTestDescription(*this, L"TextParser with very long text content", L"TextParser");
}

void CTextParserVeryLongTextTest::run()
{
}

CTextParserMalformedHtmlTest::CTextParserMalformedHtmlTest()
{
    InitTestDescription(*this, L"TextParser handling malformed HTML", L"TextParser");
}

void CTextParserMalformedHtmlTest::run()
{
}

CTextParserNestedFormattingTest::CTextParserNestedFormattingTest()
{
    InitTestDescription(*this, L"TextParser with deeply nested formatting", L"TextParser");
}

void CTextParserNestedFormattingTest::run()
{
}

CTextParserUnclosedTagsTest::CTextParserUnclosedTagsTest()
{
    InitTestDescription(*this, L"TextParser with unclosed tags", L"TextParser");
}

void CTextParserUnclosedTagsTest::run()
{
}
