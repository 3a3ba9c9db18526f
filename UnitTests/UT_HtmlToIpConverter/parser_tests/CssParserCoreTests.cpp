/*
 * Each CssParser test hands RunCssSheetTest a file name in the temporary directory, the text-mode
 * writer, a literal sheet, a lambda of checks and a failure message, and the helper writes the
 * sheet, loads it and runs the lambda. The lambdas capture asserts by reference, which holds
 * because RunCssSheetTest calls them before run returns. The missing-file test is the one that
 * builds its CssParser directly. Every check compares GetValue's text exactly, or reads GetWidth
 * and GetHorizontalAlignment as optionals, so a lookup that finds nothing shows up as an empty
 * string or an empty optional.
 */
#include "CssParserCoreTests.h"

#include "CssSheetTestRun.h"

#include <HtmlToIp/CssParser.h>

#include <cmath>
#include <string>

using HtmlToIp::CssParser;
using HtmlToIp::HorizontalAlignment;

// Passes the description and the group label "CssParser" to InitTestDescription, as every
// constructor in this file does.
CCssParserLoadTest::CCssParserLoadTest()
{
    InitTestDescription(*this, L"CssParser LoadFromFile method", L"CssParser");
}

void CCssParserLoadTest::run()
{
    // Taken once and captured by reference in the checks lambda, which RunCssSheetTest calls while
    // this frame is still alive.
    Assert& asserts = *getAssert();
    // Each test here uses its own file name in the temporary directory, so no two tests write the
    // same sheet.
    RunCssSheetTest(
        asserts, L"test_css_parser_load.css", SheetWriter::TextMode,
        L".test { color: red; font-size: 14px; }",
        [&asserts](const CssParser& parser, bool loaded) {
            // loaded is what LoadFromFile returned for the written sheet.
            asserts.isTrue(L"CSS file should load successfully", loaded);
            // The sheet holds "color: red;", so the exact comparison expects the value without the
            // blank after the colon and without the semicolon.
            asserts.isTrue(L"Should parse color property", parser.GetValue(L".test", L"color") == L"red");
        },
        L"Exception in CssParser LoadFromFile test");
}

CCssParserGetValueTest::CCssParserGetValueTest()
{
    InitTestDescription(*this, L"CssParser GetValue method", L"CssParser");
}

void CCssParserGetValueTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_css_parser_value.css", SheetWriter::TextMode,
        L".header { text-align: center; font-weight: bold; }\n.body { text-align: justify; margin: 10px; }",
        [&asserts](const CssParser& parser, bool) {
            // The two rules sit on separate lines of one sheet; both must be found by their
            // selector text.
            asserts.isTrue(L"Should get header text-align", parser.GetValue(L".header", L"text-align") == L"center");
            asserts.isTrue(L"Should get header font-weight", parser.GetValue(L".header", L"font-weight") == L"bold");
            asserts.isTrue(L"Should get body text-align", parser.GetValue(L".body", L"text-align") == L"justify");
            asserts.isTrue(L"Should get body margin", parser.GetValue(L".body", L"margin") == L"10px");
            // An empty string is the answer for a selector that has no rule.
            asserts.isTrue(L"Non-existing selector should return empty", parser.GetValue(L".nonexist", L"color").empty());
            // An empty string is also the answer for a known selector that lacks the property.
            asserts.isTrue(L"Non-existing property should return empty", parser.GetValue(L".header", L"nonexist").empty());
        },
        L"Exception in CssParser GetValue test");
}

CCssParserGetWidthTest::CCssParserGetWidthTest()
{
    InitTestDescription(*this, L"CssParser GetWidth method", L"CssParser");
}

void CCssParserGetWidthTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_css_parser_width.css", SheetWriter::TextMode,
        L".pixel { width: 100px; }\n.percent { width: 50%; }\n.nowidth { color: red; }",
        [&asserts](const CssParser& parser, bool) {
            // Written as "0.01 > difference" so that a NaN width fails.
            const auto pixel = parser.GetWidth(L".pixel");
            // GetWidth returns an optional number; the value is read only after this check, under
            // the guard below.
            asserts.isTrue(L"Should parse pixel width", pixel.has_value());
            if (pixel.has_value())
                asserts.isTrue(L"Pixel width should be 100", 0.01 > std::fabs(*pixel - 100.0));

            // "50%" must come back as the bare number 50, just as "100px" came back as 100, so the
            // unit is not part of the result.
            const auto percent = parser.GetWidth(L".percent");
            asserts.isTrue(L"Should parse percent width", percent.has_value());
            if (percent.has_value())
                asserts.isTrue(L"Percent width should be 50", 0.01 > std::fabs(*percent - 50.0));

            // A rule with no width declaration gives an empty optional, not zero.
            asserts.isTrue(L"Should return nullopt for no width", !parser.GetWidth(L".nowidth").has_value());
        },
        L"Exception in CssParser GetWidth test");
}

CCssParserGetAlignmentTest::CCssParserGetAlignmentTest()
{
    InitTestDescription(*this, L"CssParser GetHorizontalAlignment method", L"CssParser");
}

void CCssParserGetAlignmentTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_css_parser_align.css", SheetWriter::TextMode,
        L".left { text-align: left; }\n.center { text-align: center; }\n.right { text-align: right; }\n"
        L".justify { text-align: justify; }\n.noalign { color: blue; }",
        [&asserts](const CssParser& parser, bool) {
            // Comparing the optional with a member is false when it holds no value.
            asserts.isTrue(L"Should parse left alignment",
                           parser.GetHorizontalAlignment(L".left") == HorizontalAlignment::Left);
            // Each selector maps its text-align keyword to one HorizontalAlignment member: center
            // to Center, right to Right, justify to Justify.
            asserts.isTrue(L"Should parse center alignment",
                           parser.GetHorizontalAlignment(L".center") == HorizontalAlignment::Center);
            asserts.isTrue(L"Should parse right alignment",
                           parser.GetHorizontalAlignment(L".right") == HorizontalAlignment::Right);
            asserts.isTrue(L"Should parse justify alignment",
                           parser.GetHorizontalAlignment(L".justify") == HorizontalAlignment::Justify);
            // A rule without text-align gives an empty optional rather than a default alignment.
            asserts.isTrue(L"Should return nullopt for no alignment",
                           !parser.GetHorizontalAlignment(L".noalign").has_value());
        },
        L"Exception in CssParser GetHorizontalAlignment test");
}

CCssParserMultipleSelectorsTest::CCssParserMultipleSelectorsTest()
{
    InitTestDescription(*this, L"CssParser with multiple selectors", L"CssParser");
}

void CCssParserMultipleSelectorsTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_css_parser_multi.css", SheetWriter::TextMode,
        L".class1 { color: red; width: 100px; }\n.class2 { color: blue; text-align: center; }\n"
        L".class3 { width: 50%; text-align: justify; }",
        [&asserts](const CssParser& parser, bool) {
            // Three rules declare color, width and text-align in different mixes; each lookup must
            // see only its own rule.
            asserts.isTrue(L"Class1 color", parser.GetValue(L".class1", L"color") == L"red");
            asserts.isTrue(L"Class2 color", parser.GetValue(L".class2", L"color") == L"blue");
            // text-align appears in .class2 and .class3 but not .class1, so the lookup must not
            // borrow it from a neighbouring rule.
            asserts.isTrue(L"Class1 has no text-align", parser.GetValue(L".class1", L"text-align").empty());
            asserts.isTrue(L"Class2 text-align", parser.GetValue(L".class2", L"text-align") == L"center");
            asserts.isTrue(L"Class3 text-align", parser.GetValue(L".class3", L"text-align") == L"justify");
        },
        L"Exception in CssParser Multiple Selectors test");
}

CCssParserCommentsTest::CCssParserCommentsTest()
{
    InitTestDescription(*this, L"CssParser handling CSS comments", L"CssParser");
}

void CCssParserCommentsTest::run()
{
    Assert& asserts = *getAssert();
    // Comments stand before a rule, between two declarations and across two lines.
    RunCssSheetTest(
        asserts, L"test_css_comments.css", SheetWriter::TextMode,
        L"/* This is a comment */\n.test { color: red; /* inline comment */ width: 100px; }\n"
        L"/* Multi-line\n   comment */\n.other { font-size: 14px; }",
        [&asserts](const CssParser& parser, bool) {
            asserts.isTrue(L"Should parse through comments", parser.GetValue(L".test", L"color") == L"red");
            // The inline comment lies between the color and width declarations, yet width must
            // still read exactly "100px".
            asserts.isTrue(L"Should handle inline comments", parser.GetValue(L".test", L"width") == L"100px");
            asserts.isTrue(L"Should handle multi-line comments", parser.GetValue(L".other", L"font-size") == L"14px");
        },
        L"Exception in CssParser comments test");
}

CCssParserNestedSelectorsTest::CCssParserNestedSelectorsTest()
{
    InitTestDescription(*this, L"CssParser compound selectors", L"CssParser");
}

void CCssParserNestedSelectorsTest::run()
{
    Assert& asserts = *getAssert();
    RunCssSheetTest(
        asserts, L"test_css_nested.css", SheetWriter::TextMode,
        L"div.test { color: blue; }\n#id .class { font-weight: bold; }\n.a, .b, .c { margin: 5px; }",
        [&asserts](const CssParser& parser, bool) {
            // A compound selector is looked up by its full text "div.test".
            asserts.isTrue(L"Should handle compound selectors", parser.GetValue(L"div.test", L"color") == L"blue");
            // The group ".a, .b, .c" must be split so that each member alone finds the shared
            // margin.
            asserts.isTrue(L"Should handle comma-separated .a", parser.GetValue(L".a", L"margin") == L"5px");
            asserts.isTrue(L"Should handle comma-separated .b", parser.GetValue(L".b", L"margin") == L"5px");
            asserts.isTrue(L"Should handle comma-separated .c", parser.GetValue(L".c", L"margin") == L"5px");
        },
        L"Exception in CssParser nested selectors test");
}

CCssParserInvalidCssTest::CCssParserInvalidCssTest()
{
    InitTestDescription(*this, L"CssParser handling invalid CSS", L"CssParser");
}

void CCssParserInvalidCssTest::run()
{
    Assert& asserts = *getAssert();
    // The first rule lacks its semicolons; only the load result and the following valid rule are
    // checked, and nothing is asserted about .missing-semicolon.
    RunCssSheetTest(
        asserts, L"test_css_invalid.css", SheetWriter::TextMode,
        L".missing-semicolon { color: red width: 100px }\n.valid { font-size: 14px; }",
        [&asserts](const CssParser& parser, bool loaded) {
            // The broken rule must not make LoadFromFile return false.
            asserts.isTrue(L"Should handle invalid CSS gracefully", loaded);
            asserts.isTrue(L"Should parse valid parts", parser.GetValue(L".valid", L"font-size") == L"14px");
        },
        L"Exception in CssParser invalid CSS test");
}

CCssParserMissingFileTest::CCssParserMissingFileTest()
{
    InitTestDescription(*this, L"CssParser handling missing file", L"CssParser");
}

void CCssParserMissingFileTest::run()
{
    Assert& asserts = *getAssert();
    // Uses its own try block because no sheet is written and RunCssSheetTest is not involved.
    try
    {
        // A literal path, not one under the temporary directory: nothing is
        // written and nothing is removed.
        CssParser parser;
        // The path names a directory that the test expects not to exist, so loading must fail.
        const bool loaded = parser.LoadFromFile(L"C:\\nonexistent\\path\\file.css");
        asserts.isTrue(L"Should return false for missing file", !loaded);
        // A parser whose load failed answers queries with empty strings, like a parser that found
        // no rule.
        asserts.isTrue(L"Should return empty after failed load", parser.GetValue(L".test", L"color").empty());
    }
    catch (...)
    {
        // Any exception from construction, loading or lookup is recorded as this single failure.
        asserts.fail(L"Exception in CssParser missing file test");
    }
}
