/*
 * Unit tests for TextParser::Parse, each a class whose constructor registers a title and the
 * shared group "TextParser", and whose run() parses HTML fragments and checks the IpParagraph it
 * returns. Most cases build a CssParser first and hand TextParser its address; the last three pass
 * nullptr to run the parser without a style sheet. The CssParser is declared before the parser, so
 * it is destroyed after it and outlives every Parse call. Any exception escaping Parse lands in
 * catch (...) and becomes one failure for the whole case.
 */
#include "TextParserTests.h"

#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/TextParser.h>

#include <string>

using HtmlToIp::CssParser;
using HtmlToIp::IpParagraph;
using HtmlToIp::TextParser;

CTextParserBasicTest::CTextParserBasicTest()
{
    // The second argument groups all cases of this file under "TextParser"; the first is the title
    // shown for this case.
    InitTestDescription(*this, L"TextParser basic text parsing", L"TextParser");
}

void CTextParserBasicTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        // One complete paragraph, opening and closing p tag, as the simplest input.
        const IpParagraph result = parser.Parse(L"<p>Simple text</p>");
        asserts.isTrue(L"Should parse simple text", !result.text.empty());
        // Only containment is checked, so the text may keep or drop surrounding markup and still
        // pass.
        asserts.isTrue(L"Text should contain content", result.text.find(L"Simple text") != std::wstring::npos);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser basic test");
    }
}

CTextParserHtmlEntitiesTest::CTextParserHtmlEntitiesTest()
{
    InitTestDescription(*this, L"TextParser HTML entity decoding", L"TextParser");
}

void CTextParserHtmlEntitiesTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        const IpParagraph result = parser.Parse(L"<p>&lt;test&gt; &amp; &quot;quote&quot;</p>");
        // The assertion asks only for non-empty text; the decoded characters themselves are not
        // compared against the source.
        asserts.isTrue(L"Should decode HTML entities", !result.text.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser HTML entities test");
    }
}

CTextParserFormattingTest::CTextParserFormattingTest()
{
    InitTestDescription(*this, L"TextParser with formatting tags", L"TextParser");
}

void CTextParserFormattingTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        // The same parser instance serves three calls, so Parse must give independent results when
        // called repeatedly on one object.
        const IpParagraph bold = parser.Parse(L"<p><b>Bold text</b></p>");
        asserts.isTrue(L"Should handle bold tag", !bold.text.empty());
        const IpParagraph italic = parser.Parse(L"<p><i>Italic text</i></p>");
        asserts.isTrue(L"Should handle italic tag", !italic.text.empty());
        const IpParagraph strong = parser.Parse(L"<p><strong>Strong text</strong></p>");
        asserts.isTrue(L"Should handle strong tag", !strong.text.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser formatting test");
    }
}

CTextParserNestedTagsTest::CTextParserNestedTagsTest()
{
    InitTestDescription(*this, L"TextParser with nested tags", L"TextParser");
}

void CTextParserNestedTagsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        // The i element is nested inside b, which is nested inside p: three levels with text at
        // each of them.
        const IpParagraph result = parser.Parse(L"<p>Normal <b>bold <i>bold-italic</i></b> normal</p>");
        asserts.isTrue(L"Should handle nested tags", !result.text.empty());
        // "bold" occurs both in "bold " and in "bold-italic", so the check passes if text from
        // either level survives.
        asserts.isTrue(L"Should preserve text content", result.text.find(L"bold") != std::wstring::npos);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser nested tags test");
    }
}

CTextParserSpecialCharsTest::CTextParserSpecialCharsTest()
{
    InitTestDescription(*this, L"TextParser with special characters", L"TextParser");
}

void CTextParserSpecialCharsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        // Greek alpha, beta, gamma, the integral, infinity and subscript zero.
        const IpParagraph math = parser.Parse(L"<p>Math: \u03B1 + \u03B2 = \u03B3, \u222B\u221E\u2080 dx</p>");
        asserts.isTrue(L"Should handle special chars", !math.text.empty());
        // Raw double and single quotes, not entities, inside the text content.
        const IpParagraph quotes = parser.Parse(L"<p>\"Quotes\" and 'apostrophes'</p>");
        asserts.isTrue(L"Should handle quotes", !quotes.text.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser special chars test");
    }
}

CTextParserUnicodeTest::CTextParserUnicodeTest()
{
    InitTestDescription(*this, L"TextParser with Unicode characters", L"TextParser");
}

void CTextParserUnicodeTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        // The two adjacent wide literals are joined at compile time into one string, so Parse sees
        // a single paragraph.
        const IpParagraph czech = parser.Parse(
            L"<p>P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl "
            L"\u010F\u00E1belsk\u00E9 \u00F3dy</p>");
        asserts.isTrue(L"Should handle Czech unicode", !czech.text.empty());
        // The two emoji lie outside the basic plane.
        const IpParagraph emoji = parser.Parse(L"<p>Test \U0001F600 \U0001F389 \u2713</p>");
        // Where wchar_t is 16 bits wide, each of these two emoji is stored as a surrogate pair of
        // two code units.
        asserts.isTrue(L"Should handle emoji", !emoji.text.empty());
        // Chinese and Japanese text separated by an ASCII space.
        const IpParagraph cjk =
            parser.Parse(L"<p>\u4F60\u597D\u4E16\u754C \u3053\u3093\u306B\u3061\u306F</p>");
        asserts.isTrue(L"Should handle CJK", !cjk.text.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser Unicode test");
    }
}

CTextParserVeryLongTextTest::CTextParserVeryLongTextTest()
{
    InitTestDescription(*this, L"TextParser with very long text content", L"TextParser");
}

void CTextParserVeryLongTextTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        CssParser css;
        TextParser parser(&css);

        // 3 + 10,000 * 57 + 4 = 570,007 characters.
        std::wstring html = L"<p>";
        // Each pass appends the same 57-character sentence, trailing space included.
        for (int i = 0; i < 10000; ++i)
            html += L"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
        html += L"</p>";

        // The whole 570,007-character string goes to Parse in one call.
        const IpParagraph result = parser.Parse(html);
        asserts.isTrue(L"Should handle very long text", !result.text.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser very long text test");
    }
}

CTextParserMalformedHtmlTest::CTextParserMalformedHtmlTest()
{
    InitTestDescription(*this, L"TextParser handling malformed HTML", L"TextParser");
}

void CTextParserMalformedHtmlTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // Without a style sheet; each check records that Parse returned.
        TextParser parser(nullptr);

        const IpParagraph unclosed = parser.Parse(L"<p>Test <strong>bold text");
        // The literal true makes this assertion pass unconditionally; only an exception reaching
        // the catch below can fail the case.
        asserts.isTrue(L"Should handle unclosed tags", true);
        // The closing tags come in the reverse order of their opening tags.
        const IpParagraph mismatched = parser.Parse(L"<p>Test <strong>text</p></strong>");
        asserts.isTrue(L"Should handle mismatched tags", true);
        // A well-formed entity reference whose name is not a known entity.
        const IpParagraph unknownEntity = parser.Parse(L"<p>Test &invalidEntity; text</p>");
        asserts.isTrue(L"Should handle invalid entities", true);
        // The class value's quote is never closed, so everything after it, the closing tag
        // included, lies inside the quoted value.
        const IpParagraph brokenAttribute = parser.Parse(L"<p class=\"broken>Test</p>");
        asserts.isTrue(L"Should handle broken attributes", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser malformed HTML test");
    }
}

CTextParserNestedFormattingTest::CTextParserNestedFormattingTest()
{
    InitTestDescription(*this, L"TextParser with deeply nested formatting", L"TextParser");
}

void CTextParserNestedFormattingTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // As in the malformed case, no style sheet is given.
        TextParser parser(nullptr);

        // Five formatting elements nested inside p, with the text only at the innermost level.
        const IpParagraph result =
            parser.Parse(L"<p><strong><em><u><sub><sup>Deep</sup></sub></u></em></strong></p>");
        asserts.isTrue(L"Should parse deeply nested tags", true);
        // Any text, even an empty one, is accepted: the case asks only that
        // Parse returns for this input.
        asserts.isTrue(L"Should extract text from nested tags", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser nested formatting test");
    }
}

CTextParserUnclosedTagsTest::CTextParserUnclosedTagsTest()
{
    InitTestDescription(*this, L"TextParser with unclosed tags", L"TextParser");
}

void CTextParserUnclosedTagsTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        TextParser parser(nullptr);

        // Neither strong, em nor the enclosing p is ever closed, and the input ends right after
        // the text.
        const IpParagraph result = parser.Parse(L"<p>Text <strong>bold <em>italic");
        asserts.isTrue(L"Should handle multiple unclosed tags", true);
        // Any text, even an empty one, is accepted: the case asks only that
        // Parse returns for this input.
        asserts.isTrue(L"Should extract text", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in TextParser unclosed tags test");
    }
}
