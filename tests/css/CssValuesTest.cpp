// Widths and alignments, read from values and through CssParser.

#include "css/CssSheetParser.h"
#include "css/CssValues.h"

#include <HtmlToIp/CssParser.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using HtmlToIp::CssParser;
using HtmlToIp::HorizontalAlignment;
using HtmlToIp::detail::ParseCssWidth;
using HtmlToIp::detail::ParseTextAlign;

namespace
{
    // ParseCssWidth returns the bare number, so "100px" and "100PX" both give 100.0 and "50%"
    // gives 50.0: the unit is checked but not reported. The cases cover sign, a leading dot,
    // exponents, blanks around the value and a number with no unit.
    TEST(CssWidthTest, ReadsPixelsPercentAndPlainNumbersExactly)
    {
        struct Case { const wchar_t* value; double expected; };
        const Case cases[] = {
            {L"100px", 100.0},  {L"50%", 50.0},         {L"12.5px", 12.5},     {L"-10px", -10.0},
            {L"0px", 0.0},      {L"999999px", 999999.0}, {L"100PX", 100.0},    {L"7", 7.0},
            {L"0.1px", 0.1},    {L".5px", 0.5},         {L"+3px", 3.0},        {L"1e3px", 1000.0},
            {L"2.5E-1%", 0.25}, {L" 42px ", 42.0},       {L"-0.000001px", -0.000001},
        };
        for (const Case& c : cases)
        {
            // &c - cases is the case's index in the array, so a failing "12.5px" is reported as
            // #2.
            SCOPED_TRACE(testing::Message() << "width value #" << (&c - cases));
            const std::optional<double> width = ParseCssWidth(c.value);
            // ASSERT rather than EXPECT because the next line dereferences the optional. A value
            // that is wrongly rejected ends the whole test here, and later cases go unchecked.
            ASSERT_TRUE(width.has_value());
            EXPECT_EQ(*width, c.expected);  // exact: the nearest double, as from_chars gives it
        }
    }

    // Each string must give an empty optional. Note the pairs: ".5px" above is accepted but "5.px"
    // is refused, and "1e3px" is accepted while "1e999px", which is beyond a double's range, is
    // refused.
    TEST(CssWidthTest, RejectsWhatIsNotAPixelOrPercentLength)
    {
        const wchar_t* const cases[] = {
            L"",  L"auto", L"px", L"10em", L"10 px", L"10px 20px", L"calc(10px)", L"5.px", L"1e999px",
            L"--5px", L"1,5px", L"0x10", L"inf", L"nan", L"10px;", L"%",
        };
        for (const wchar_t* const& value : cases)
            EXPECT_FALSE(ParseCssWidth(value).has_value()) << "value index " << (&value - cases);
    }

    // Only left, center, right and justify are known, in any letter case and with blanks around
    // them trimmed. Other CSS values such as start, the spelling centre, two keywords and vendor
    // values all give nullopt.
    TEST(CssAlignmentTest, KnowsFourKeywordsInAnyCase)
    {
        struct Case { const wchar_t* value; std::optional<HorizontalAlignment> expected; };
        const Case cases[] = {
            {L"left", HorizontalAlignment::Left},       {L"CENTER", HorizontalAlignment::Center},
            {L"Right", HorizontalAlignment::Right},     {L" justify ", HorizontalAlignment::Justify},
            {L"unknown", std::nullopt},                {L"start", std::nullopt},
            {L"centre", std::nullopt},                 {L"left right", std::nullopt},
            {L"", std::nullopt},                       {L"-webkit-center", std::nullopt},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ParseTextAlign(c.value), c.expected) << "value index " << (&c - cases);
    }

    // The sheet is parsed straight into parser.rules and then queried by selector text. .Test
    // shows that property names and values match in any case. .imp shows that !important is
    // stripped before the value is read. .auto shows that a value that cannot be parsed gives
    // nullopt, the same as a property that is absent.
    TEST(CssParserQueryTest, WidthAndAlignmentThroughRules)
    {
        CssParser parser;
        HtmlToIp::detail::ParseStyleSheet(
            L".complex {\n  width: 200px;\n  text-align: center;\n  color: #FF0000;\n}\n"
            L".Test { WIDTH: 100PX; TEXT-ALIGN: CENTER; }\n"
            L".imp { width: 30px !important; text-align: right !important }\n"
            L".none { color: red }\n.auto { width: auto; text-align: unknown }",
            parser.rules);
        EXPECT_EQ(parser.GetWidth(L".complex"), 200.0);
        EXPECT_EQ(parser.GetHorizontalAlignment(L".complex"), HorizontalAlignment::Center);
        EXPECT_EQ(parser.GetWidth(L".Test"), 100.0);
        EXPECT_EQ(parser.GetHorizontalAlignment(L".Test"), HorizontalAlignment::Center);
        EXPECT_EQ(parser.GetWidth(L".imp"), 30.0);
        EXPECT_EQ(parser.GetHorizontalAlignment(L".imp"), HorizontalAlignment::Right);
        EXPECT_FALSE(parser.GetWidth(L".none").has_value());
        EXPECT_FALSE(parser.GetHorizontalAlignment(L".none").has_value());
        EXPECT_FALSE(parser.GetWidth(L".auto").has_value());
        EXPECT_FALSE(parser.GetHorizontalAlignment(L".auto").has_value());
        EXPECT_FALSE(parser.GetWidth(L".missing").has_value());
        EXPECT_FALSE(parser.GetHorizontalAlignment(L"").has_value());
    }

    // The copy owns its own rules. Parsing into copy.rules replaces .a's color there (blue over
    // red) and leaves the original answering red.
    TEST(CssParserQueryTest, CopiesAreIndependent)
    {
        CssParser original;
        HtmlToIp::detail::ParseStyleSheet(L".a { color: red }", original.rules);
        CssParser copy(original);
        HtmlToIp::detail::ParseStyleSheet(L".a { color: blue }", copy.rules);
        EXPECT_EQ(original.GetValue(L".a", L"color"), L"red");
        EXPECT_EQ(copy.GetValue(L".a", L"color"), L"blue");
    }
}
