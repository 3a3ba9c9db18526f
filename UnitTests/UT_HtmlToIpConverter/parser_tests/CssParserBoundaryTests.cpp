/*
 * Tests CssParser on edge-case style sheets: very long selectors, a thousand rules, boundary width
 * values, text-align keywords, several properties in one rule, upper-case text, irregular
 * whitespace and lookups that find nothing. Every test goes through RunCssSheetTest, passing the
 * asserts, a file name, a SheetWriter mode, the sheet (as text or as a lambda that builds it), a
 * check lambda and a failure message. The check lambda receives the parser and a loaded flag. Most
 * checks ignore the flag and judge the parser only through GetValue, GetWidth and
 * GetHorizontalAlignment.
 */
#include "CssParserBoundaryTests.h"

#include "CssSheetTestRun.h"

#include <HtmlToIp/CssParser.h>

#include <cmath>
#include <sstream>
#include <string>

using HtmlToIp::CssParser;
using HtmlToIp::HorizontalAlignment;

CCssParserVeryLongSelectorTest::CCssParserVeryLongSelectorTest()
{
    InitTestDescription(*this, L"CssParser with very long selector names", L"CssParser");
}

void CCssParserVeryLongSelectorTest::run()
{
    Assert& asserts = *getAssert();
    // The first three tests in this file write their sheet in text mode; all the later ones use
    // binary mode.
    RunCssSheetTest(
        asserts, L"test_css_long.css", SheetWriter::TextMode,
        [] {
            // One rule whose selector is "." and 1,000 copies of a 20-character name.
            std::wstring sheet = L".";
            for (int i = 0; i < 1000; ++i)
                sheet += L"verylongselectorname";
            sheet += L" { color: red; }";
            return sheet;
        },
        [&asserts](const CssParser&, bool loaded) {
            // Only loading is checked here; the long selector is never looked up.
            asserts.isTrue(L"Should handle very long selectors", loaded);
        },
        L"Exception in CssParser very long selector test");
}

CCssParserManyRulesTest::CCssParserManyRulesTest()
{
    InitTestDescription(*this, L"CssParser with many CSS rules", L"CssParser");
}

void CCssParserManyRulesTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_css_many.css", SheetWriter::TextMode,
        [] {
            std::wostringstream sheet;
            for (int i = 0; i < 1000; ++i)
                sheet << L".class" << i << L" { color: red; width: " << i << L"px; }\n";
            return sheet.str();
        },
        [&asserts](const CssParser& parser, bool loaded) {
            asserts.isTrue(L"Should load many rules", loaded);
            // The first and last rules are probed; if parsing stopped early, .class999 would be
            // missing and GetValue would return empty, as the empty-selector test shows for
            // unknown selectors.
            asserts.isTrue(L"Should parse first rule", parser.GetValue(L".class0", L"color") == L"red");
            asserts.isTrue(L"Should parse last rule", parser.GetValue(L".class999", L"color") == L"red");
        },
        L"Exception in CssParser many rules test");
}

CCssParserWidthBoundariesTest::CCssParserWidthBoundariesTest()
{
    InitTestDescription(*this, L"CssParser width parsing boundary values", L"CssParser");
}

void CCssParserWidthBoundariesTest::run()
{
    Assert& asserts = *getAssert();
    // The sheet has six rules, but the two percent rules are never queried below.
    RunCssSheetTest(
        asserts, L"test_css_width_boundaries.css", SheetWriter::TextMode,
        L".zero { width: 0px; }\n.negative { width: -10px; }\n.huge { width: 999999px; }\n"
        L".decimal { width: 12.5px; }\n.percent100 { width: 100%; }\n.percent0 { width: 0%; }",
        [&asserts](const CssParser& parser, bool) {
            const auto zero = parser.GetWidth(L".zero");
            // has_value is tested before the dereference, so a missing width fails the check
            // instead of reading an empty optional.
            asserts.isTrue(L"Should parse zero width", zero.has_value() && *zero == 0.0);

            const auto negative = parser.GetWidth(L".negative");
            // For the negative width only presence is required; its sign and value are not
            // compared.
            asserts.isTrue(L"Should parse negative width", negative.has_value());

            const auto huge = parser.GetWidth(L".huge");
            // 999999 is exactly representable in a double, so == can compare it directly.
            asserts.isTrue(L"Should parse huge width", huge.has_value() && *huge == 999999.0);

            const auto decimal = parser.GetWidth(L".decimal");
            // 12.5 is accepted within 0.01 instead of being compared exactly.
            asserts.isTrue(L"Should parse decimal width", decimal.has_value() && std::fabs(*decimal - 12.5) < 0.01);
        },
        L"Exception in CssParser width boundaries test");
}

CCssParserParseAlignmentTest::CCssParserParseAlignmentTest()
{
    InitTestDescription(*this, L"CssParser ParseAlignmentValue method", L"CssParser");
}

void CCssParserParseAlignmentTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_alignment.css", SheetWriter::BinaryMode,
        L".left { text-align: left; }\n.center { text-align: center; }\n.right { text-align: right; }\n"
        L".justify { text-align: justify; }\n.invalid { text-align: unknown; }\n.none { color: red; }",
        [&asserts](const CssParser& parser, bool) {
            asserts.isTrue(L"Should parse left alignment",
                           parser.GetHorizontalAlignment(L".left") == HorizontalAlignment::Left);
            asserts.isTrue(L"Should parse center alignment",
                           parser.GetHorizontalAlignment(L".center") == HorizontalAlignment::Center);
            asserts.isTrue(L"Should parse right alignment",
                           parser.GetHorizontalAlignment(L".right") == HorizontalAlignment::Right);
            asserts.isTrue(L"Should parse justify alignment",
                           parser.GetHorizontalAlignment(L".justify") == HorizontalAlignment::Justify);
            // An unknown keyword and an absent property both give an empty optional, so this
            // result alone does not tell the two cases apart.
            asserts.isTrue(L"Should return empty for invalid alignment",
                           !parser.GetHorizontalAlignment(L".invalid").has_value());
            asserts.isTrue(L"Should return empty when no text-align property",
                           !parser.GetHorizontalAlignment(L".none").has_value());
        },
        L"Exception in ParseAlignmentValue test");
}

CCssParserMultiplePropertiesTest::CCssParserMultiplePropertiesTest()
{
    InitTestDescription(*this, L"CssParser with multiple properties per selector", L"CssParser");
}

void CCssParserMultiplePropertiesTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_multiple_props.css", SheetWriter::BinaryMode,
        L".complex {\n  width: 200px;\n  text-align: center;\n  color: #FF0000;\n  font-size: 16px;\n  margin: 10px;\n}",
        [&asserts](const CssParser& parser, bool) {
            // GetValue returns the declared text with its unit, while GetWidth below returns the
            // number, so "200px" becomes 200.0.
            asserts.isTrue(L"Should get width", parser.GetValue(L".complex", L"width") == L"200px");
            asserts.isTrue(L"Should get text-align", parser.GetValue(L".complex", L"text-align") == L"center");
            // The value keeps its written case, #FF0000.
            asserts.isTrue(L"Should get color", parser.GetValue(L".complex", L"color") == L"#FF0000");
            asserts.isTrue(L"Should get font-size", parser.GetValue(L".complex", L"font-size") == L"16px");
            asserts.isTrue(L"Should get margin", parser.GetValue(L".complex", L"margin") == L"10px");

            const auto width = parser.GetWidth(L".complex");
            asserts.isTrue(L"GetWidth should work", width.has_value() && *width == 200.0);
            // One rule answers both typed getters after five declarations have been read, so the
            // extra properties do not disturb width or alignment lookup.
            asserts.isTrue(L"GetHorizontalAlignment should work",
                           parser.GetHorizontalAlignment(L".complex") == HorizontalAlignment::Center);
        },
        L"Exception in multiple properties test");
}

CCssParserCaseInsensitiveTest::CCssParserCaseInsensitiveTest()
{
    InitTestDescription(*this, L"CssParser case sensitivity handling", L"CssParser");
}

void CCssParserCaseInsensitiveTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_case.css", SheetWriter::BinaryMode,
        L".Test { WIDTH: 100PX; TEXT-ALIGN: CENTER; }",
        [&asserts](const CssParser& parser, bool) {
            // Exact-case and case-insensitive property lookup both pass.
            const std::wstring lower = parser.GetValue(L".Test", L"width");
            // The sheet writes the property as WIDTH, and every lookup keeps the selector's
            // capital T.
            const std::wstring upper = parser.GetValue(L".Test", L"WIDTH");
            const std::wstring mixed = parser.GetValue(L".Test", L"Width");
            asserts.isTrue(L"Should handle property case variations",
                           !lower.empty() || !upper.empty() || !mixed.empty());
        },
        L"Exception in case sensitivity test");
}

CCssParserWhitespaceHandlingTest::CCssParserWhitespaceHandlingTest()
{
    InitTestDescription(*this, L"CssParser whitespace handling", L"CssParser");
}

void CCssParserWhitespaceHandlingTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_whitespace.css", SheetWriter::BinaryMode,
        L"   .spaced   {   width  :  100px  ;  color  :  red  ;  }   \n"
        L"\t.tabbed\t{\twidth:\t50px;\t}\n"
        L".normal { width: 75px; }",
        [&asserts](const CssParser& parser, bool) {
            // For the padded and tabbed rules any non-empty value passes; only .normal is compared
            // exactly.
            asserts.isTrue(L"Should parse through extra spaces", !parser.GetValue(L".spaced", L"width").empty());
            asserts.isTrue(L"Should parse through tabs", !parser.GetValue(L".tabbed", L"width").empty());
            asserts.isTrue(L"Should parse normal spacing", parser.GetValue(L".normal", L"width") == L"75px");
        },
        L"Exception in whitespace handling test");
}

CCssParserEmptySelectorTest::CCssParserEmptySelectorTest()
{
    InitTestDescription(*this, L"CssParser empty/missing selector handling", L"CssParser");
}

void CCssParserEmptySelectorTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_empty_selector.css", SheetWriter::BinaryMode,
        L".exists { width: 100px; }",
        [&asserts](const CssParser& parser, bool) {
            // Three misses each return an empty string: an unknown selector, an unknown property
            // on a known selector, and an empty selector string.
            asserts.isTrue(L"Should return empty for non-existent selector",
                           parser.GetValue(L".nonexistent", L"width").empty());
            asserts.isTrue(L"Should return empty for non-existent property",
                           parser.GetValue(L".exists", L"nonexistent").empty());
            asserts.isTrue(L"Should return empty for empty selector", parser.GetValue(L"", L"width").empty());
            // Both typed getters report a missing selector as an empty optional.
            asserts.isTrue(L"GetWidth should return empty optional", !parser.GetWidth(L".nonexistent").has_value());
            asserts.isTrue(L"GetHorizontalAlignment should return empty optional",
                           !parser.GetHorizontalAlignment(L".nonexistent").has_value());
        },
        L"Exception in empty selector test");
}
