// Reading style-sheet text: tokenization, declarations, at-rules, error
// recovery and the cascade inside one sheet.

#include "css/CssSheetParser.h"

#include <HtmlToIp/CssParser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using HtmlToIp::CssParser;
using HtmlToIp::detail::NormalizeSelectorText;
using HtmlToIp::detail::ParseStyleSheet;

namespace
{
    CssParser Parse(std::wstring_view sheet)
    {
        CssParser parser;
        ParseStyleSheet(sheet, parser.rules);
        return parser;
    }

    std::vector<std::wstring> SelectorsOf(const CssParser& parser)
    {
        std::vector<std::wstring> keys;
        for (const auto& [selector, declarations] : parser.rules)
            keys.push_back(selector);
        return keys;
    }

    // One sheet, one query, the expected value ("" = no value).
    struct ValueCase
    {
        const char* name;
        const wchar_t* sheet;
        const wchar_t* selector;
        const wchar_t* property;
        const wchar_t* expected;
    };

    void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

    class SheetValueTest : public ::testing::TestWithParam<ValueCase> {};

    TEST_P(SheetValueTest, GivesDeclaredValue)
    {
        const ValueCase& c = GetParam();
        const CssParser parser = Parse(c.sheet);
        EXPECT_EQ(parser.GetValue(c.selector, c.property), std::wstring(c.expected));
    }

    const ValueCase kValueCases[] = {
        // Comments
        {"CommentInsideValue", L".a { color: red /* note; } */; }", L".a", L"color", L"red"},
        {"CommentBetweenValueTokens", L".a { margin: 1px/**/2px; }", L".a", L"margin", L"1px 2px"},
        {"CommentAcrossLines", L"/* a\n b */.a{color:red}/*\n*/", L".a", L"color", L"red"},
        {"CommentInSelector", L".a/* x */.b { color: red }", L".a.b", L"color", L"red"},
        {"UnclosedCommentEndsSheet", L".a { color: red } /* .b { color: blue }", L".b", L"color", L""},
        // Strings and escapes
        {"StringHoldsSemicolonAndBrace", L".a { content: \"x;}y\"; color: blue }", L".a", L"content", L"\"x;}y\""},
        {"RuleAfterStringWithBrace", L".a { content: 'a}b' } .b { color: blue }", L".b", L"color", L"blue"},
        {"EscapedQuoteInString", L".a { content: \"q\\\";\"; color: red }", L".a", L"color", L"red"},
        {"EscapedPropertyName", L".a { col\\6f r: red; }", L".a", L"color", L"red"},
        {"UrlHoldsSemicolon", L".a { background: url(x;y.png); color: red }", L".a", L"background", L"url(x;y.png)"},
        {"BadStringDropsOnlyItsDeclaration", L".a { content: \"abc\n; color: red; }", L".a", L"color", L"red"},
        {"BadStringDeclarationGone", L".a { content: \"abc\n; color: red; }", L".a", L"content", L""},
        // Values
        {"ValueKeepsCase", L".a { color: #FF0000; }", L".a", L"color", L"#FF0000"},
        {"ValueWhitespaceCollapsed", L".a { border:  1px\n\t solid  red ; }", L".a", L"border", L"1px solid red"},
        {"LastDeclarationWithoutSemicolon", L".a { width: 5px }", L".a", L"width", L"5px"},
        {"FunctionValueKept", L".a { width: calc(100% - 2px); }", L".a", L"width", L"calc(100% - 2px)"},
        {"PropertyNameAnyCase", L".a { TEXT-Align: Center; }", L".a", L"text-align", L"Center"},
        {"QueryNameAnyCase", L".a { text-align: left; }", L".a", L"TEXT-ALIGN", L"left"},
        {"CustomPropertyKeepsCase", L".a { --Main-Width: 3px; }", L".a", L"--Main-Width", L"3px"},
        {"CustomPropertyIsCaseSensitive", L".a { --Main-Width: 3px; }", L".a", L"--main-width", L""},
        // Error recovery
        {"MissingSemicolonDropsBoth", L".a { color: red width: 100px } .b { font-size: 14px; }", L".a", L"color", L""},
        {"MissingSemicolonRuleAfter", L".a { color: red width: 100px }\n.b { font-size: 14px; }", L".b", L"font-size", L"14px"},
        {"DeclarationWithoutColon", L".a { color red; width: 1px }", L".a", L"width", L"1px"},
        {"EmptyValueDropped", L".a { color: ; width: 1px }", L".a", L"color", L""},
        {"StrayBangDropped", L".a { color: red !ie; width: 1px }", L".a", L"color", L""},
        {"StrayCloserInValueDropped", L".a { color: red); width: 1px }", L".a", L"width", L"1px"},
        {"UnclosedBlockAtEnd", L".a { color: red", L".a", L"color", L"red"},
        {"StrayClosingBraceSpoilsNextRule", L"} .a { color: red } .b { color: blue }", L".a", L"color", L""},
        {"StrayClosingBraceLaterRulesRead", L"} .a { color: red } .b { color: blue }", L".b", L"color", L"blue"},
        {"UnclosedParenSwallowsRest", L".a { width: calc(1px } .b { color: red }", L".b", L"color", L""},
        {"NestedRuleSkipped", L".a { color: red; .b { color: blue } width: 1px }", L".a", L"width", L"1px"},
        {"NestedRuleNotTopLevel", L".a { color: red; .b { color: blue } width: 1px }", L".b", L"color", L""},
        {"InvalidSelectorDropsList", L".a, 5b { color: red } .c { color: blue }", L".a", L"color", L""},
        {"EmptySelectorInListDropsList", L".a, { color: red }", L".a", L"color", L""},
        {"HtmlCommentMarkersIgnored", L"<!-- .a { color: red } -->", L".a", L"color", L"red"},
        // At-rules
        {"MediaScreenKept", L"@media screen { .a { color: red } }", L".a", L"color", L"red"},
        {"MediaOnlyScreenKept", L"@media only screen { .a { color: red } }", L".a", L"color", L"red"},
        {"MediaAllInListKept", L"@media print, all { .a { color: red } }", L".a", L"color", L"red"},
        {"MediaPrintSkipped", L"@media print { .a { color: red } } .b { color: blue }", L".a", L"color", L""},
        {"MediaRuleAfterSkippedBlock", L"@media print { .a { color: red } } .b { color: blue }", L".b", L"color", L"blue"},
        {"MediaWithFeatureSkipped", L"@media screen and (min-width: 10px) { .a { color: red } }", L".a", L"color", L""},
        {"MediaNested", L"@media all { @media screen { .a { color: red } } .b { color: blue } }", L".a", L"color", L"red"},
        {"MediaRuleAfterNested", L"@media all { @media print { .a { color: red } } .b { color: blue } }", L".b", L"color", L"blue"},
        {"MediaRuleAfterBlock", L"@media screen { .a { color: red } } .b { color: blue }", L".b", L"color", L"blue"},
        {"FontFaceSkipped", L"@font-face { font-family: X; src: url(x.woff) } .a { color: red }", L".a", L"color", L"red"},
        {"KeyframesSkipped", L"@keyframes k { from { width: 0 } 50% { width: 5px } } .a { color: red }", L".a", L"color", L"red"},
        {"KeyframeStepsNotRules", L"@keyframes k { from { width: 0 } }", L"from", L"width", L""},
        {"ImportAndCharsetSkipped", L"@charset \"utf-8\"; @import url(\"x.css\") screen; .a { color: red }", L".a", L"color", L"red"},
        {"SupportsSkipped", L"@supports (display: grid) { .a { color: red } } .b { color: blue }", L".a", L"color", L""},
        {"UnknownAtRuleWithBlockSkipped", L"@page :first { margin: 1in } .a { color: red }", L".a", L"color", L"red"},
        {"AtRuleInsideBlockSkipped", L".a { @apply --x; color: red }", L".a", L"color", L"red"},
        // Line ends
        {"CrLfLineEnds", L".a {\r\n  color: red;\r\n}\r\n.b {\r\n  width: 1px;\r\n}", L".b", L"width", L"1px"},
        {"CrLineEnds", L".a {\r  color: red;\r}\r.b\r{\rwidth:\r1px\r}", L".b", L"width", L"1px"},
        {"TabsAsBlanks", L"\t.a\t{\twidth:\t50px;\t}", L".a", L"width", L"50px"},
    };

    INSTANTIATE_TEST_SUITE_P(Sheets, SheetValueTest, ::testing::ValuesIn(kValueCases),
                             [](const auto& info) { return std::string(info.param.name); });

    TEST(SheetCascadeTest, LaterDeclarationOverridesPropertyByProperty)
    {
        const CssParser parser = Parse(L".a { color: red; width: 1px } .a { color: blue } .a { color: green; }");
        EXPECT_EQ(parser.GetValue(L".a", L"color"), L"green");
        EXPECT_EQ(parser.GetValue(L".a", L"width"), L"1px");
    }

    TEST(SheetCascadeTest, ImportantResistsLaterNormalDeclarations)
    {
        struct Case { const wchar_t* sheet; const wchar_t* selector; const wchar_t* expected; };
        const Case cases[] = {
            {L".a { color: red !important } .a { color: blue }", L".a", L"red"},
            {L".a { color: red ! IMPORTANT; color: blue }", L".a", L"red"},
            {L".a { color: red !important } .a { color: blue !important }", L".a", L"blue"},
            {L".a { color: red } .a { color: blue !important } .a { color: green }", L".a", L"blue"},
            {L".a, .b { color: red !important } .b { color: blue }", L".b", L"red"},
            {L".a { color: red !important } .b { color: blue }", L".b", L"blue"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "sheet #" << (&c - cases));
            EXPECT_EQ(Parse(c.sheet).GetValue(c.selector, L"color"), c.expected);
        }
    }

    TEST(SheetSelectorTest, KeysAreSelectorsAsWrittenWithBlanksCollapsed)
    {
        const CssParser parser = Parse(
            L"  div   >\n p ,\t.a.b,#id .c , a[title=\"x  {y\"] { color: red }\n"
            L"div.test{color:blue}\n"
            L"*{margin:0}");
        EXPECT_EQ(SelectorsOf(parser), (std::vector<std::wstring>{
                                           L"#id .c", L"*", L".a.b", L"a[title=\"x  {y\"]", L"div > p", L"div.test"}));
        EXPECT_EQ(parser.GetValue(L"div > p", L"color"), L"red");
        EXPECT_EQ(parser.GetValue(L"div.test", L"color"), L"blue");
    }

    TEST(SheetSelectorTest, VeryLongSelector)
    {
        std::wstring selector = L".";
        for (int i = 0; i < 1000; ++i)
            selector += L"verylongselectorname";
        const CssParser parser = Parse(selector + L" { color: red; }");
        EXPECT_EQ(parser.GetValue(selector, L"color"), L"red");
    }

    TEST(SheetSelectorTest, DroppedRulesLeaveNoEntries)
    {
        const CssParser parser = Parse(
            L".bad { color: red width: 1px } .x, 9 { color: red } @media print { .p { color: red } }"
            L" .empty { } .ok { color: red }");
        EXPECT_EQ(SelectorsOf(parser), (std::vector<std::wstring>{L".ok"}));
    }

    TEST(SheetSelectorTest, QueryIsNormalisedLikeKeys)
    {
        const CssParser parser = Parse(L"div > p { color: red } .a { width: 1px }");
        EXPECT_EQ(parser.GetValue(L"  div  >\tp ", L"color"), L"red");
        EXPECT_EQ(parser.GetValue(L"", L"width"), L"");
        EXPECT_EQ(parser.GetValue(L"   ", L"width"), L"");
    }

    TEST(SheetSelectorTest, NormalizeSelectorText)
    {
        EXPECT_EQ(NormalizeSelectorText(L"  a \n\t b  "), L"a b");
        EXPECT_EQ(NormalizeSelectorText(L".a/**/.b"), L".a.b");
        EXPECT_EQ(NormalizeSelectorText(L"[x=\"a  b\"]"), L"[x=\"a  b\"]");
        EXPECT_EQ(NormalizeSelectorText(L""), L"");
    }

    TEST(SheetLoadTest, AddsToExistingRules)
    {
        CssParser parser;
        ParseStyleSheet(L".a { color: red; width: 1px } .b { color: red }", parser.rules);
        ParseStyleSheet(L".a { color: blue } .c { color: green }", parser.rules);
        EXPECT_EQ(parser.GetValue(L".a", L"color"), L"blue");
        EXPECT_EQ(parser.GetValue(L".a", L"width"), L"1px");
        EXPECT_EQ(parser.GetValue(L".b", L"color"), L"red");
        EXPECT_EQ(parser.GetValue(L".c", L"color"), L"green");
    }

    TEST(SheetLoadTest, ManyRulesAllRead)
    {
        std::wstring sheet;
        for (int i = 0; i < 1000; ++i)
            sheet += L".class" + std::to_wstring(i) + L" { color: red; width: " + std::to_wstring(i) + L"px; }\n";
        const CssParser parser = Parse(sheet);
        ASSERT_EQ(parser.rules.size(), 1000u);
        EXPECT_EQ(parser.GetValue(L".class0", L"color"), L"red");
        EXPECT_EQ(parser.GetValue(L".class999", L"width"), L"999px");
    }

    TEST(SheetLoadTest, HostileInputNeitherCrashesNorHangs)
    {
        const std::wstring deepMedia = std::wstring(5000, L'@') + L"media{";
        std::wstring nested;
        for (int i = 0; i < 10000; ++i)
            nested += L"@media all {";
        nested += L".a { color: red }";
        std::wstring parens(100000, L'(');
        const std::wstring inputs[] = {deepMedia, nested, parens, L"\\", L"\"", L"url(", L"/*", L"@", L"#", L"-",
                                       std::wstring(1, L'\0') + L"{}", L".a{;;;:;:}"};
        for (const std::wstring& input : inputs)
        {
            CssParser parser;
            ParseStyleSheet(input, parser.rules);
        }
        CssParser parser;
        ParseStyleSheet(nested, parser.rules);
        EXPECT_TRUE(parser.rules.empty()) << "rules deeper than the nesting limit are skipped";
    }
}
