// Which rules of a sheet apply to an element, and which one wins.

#include "css/StyleResolver.h"

#include "css/CssSheetParser.h"

#include <HtmlToIp/CssParser.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using HtmlToIp::CssParser;
using HtmlToIp::detail::ParseStyleSheet;
using HtmlToIp::detail::StyledElement;
using HtmlToIp::detail::StyleResolver;

namespace
{
    // Parses one sheet text into a fresh parser's rules and returns the whole parser, so each test
    // holds the rules that its resolver is built from.
    CssParser Sheet(std::wstring_view text)
    {
        CssParser parser;
        ParseStyleSheet(text, parser.rules);
        return parser;
    }

    TEST(StyleResolverTest, MatchesSimpleAndCompoundSelectors)
    {
        // The rules use descendant and pseudo-class selectors (div p, p:first-child) that never
        // apply, so a plain p still gets black rather than green or pink.
        const CssParser sheet = Sheet(
            L"* { font-family: serif }\n"
            L"p { color: black; margin: 1px }\n"
            L".note { color: blue }\n"
            L"p.note { margin: 2px }\n"
            L".note.warn { color: red }\n"
            L"#main { border: thin }\n"
            L"div p { color: green }\n"
            L"p:first-child { color: pink }\n"
            L"td.note { color: gray }\n");
        const StyleResolver resolver(sheet.rules);

        struct Case
        {
            const wchar_t* tag;
            std::vector<std::wstring_view> classes;
            const wchar_t* id;
            const wchar_t* property;
            const wchar_t* expected;
        };
        // Each case is one element and one property, and "" means no rule supplies the property.
        // Worked through: p.note's color is blue because .note (one class) outranks p (a type).
        // Its margin is 2px because p.note (class plus type) outranks p's 1px. span.note gets no
        // margin because p.note needs the tag p. td with classes x and note gets gray from td.note
        // over .note. An element with no tag still matches .note.
        const Case cases[] = {
            {L"p", {}, L"", L"color", L"black"},
            {L"P", {}, L"", L"color", L"black"},                      // tag names in any case
            {L"p", {L"note"}, L"", L"color", L"blue"},                // class beats type
            {L"p", {L"note"}, L"", L"margin", L"2px"},                // compound beats class
            {L"span", {L"note"}, L"", L"margin", L""},
            {L"p", {L"warn", L"note"}, L"", L"color", L"red"},        // two classes beat one
            {L"p", {L"warn"}, L"", L"color", L"black"},
            {L"p", {L"Note"}, L"", L"color", L"black"},               // classes are case-sensitive
            {L"h1", {}, L"", L"font-family", L"serif"},               // universal
            {L"h1", {}, L"main", L"border", L"thin"},
            {L"h1", {}, L"Main", L"border", L""},
            {L"td", {L"x", L"note"}, L"", L"color", L"gray"},
            {L"", {L"note"}, L"", L"color", L"blue"},
            {L"p", {}, L"", L"COLOR", L"black"},                      // property in any case
            {L"p", {}, L"", L"padding", L""},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
            // The element is built by aggregate initialization in the order tag, classes, id. The
            // class list is viewed, not owned, so c.classes must outlive the lookup.
            const StyledElement element{c.tag, c.classes, c.id};
            EXPECT_EQ(resolver.GetValue(element, c.property), c.expected);
        }
    }

    // Type names are looked up only when some selector's name starts with
    // the same letter and has the same length: names that share both, or
    // differ only beyond ASCII, must still match exactly their own.
    TEST(StyleResolverTest, TypeSelectorsMatchOnlyTheirOwnName)
    {
        // b.x names a class, so a b element without class x gets no color. The same rule is what
        // makes NamesClassesOrIds true below.
        const CssParser sheet = Sheet(L"th { color: th } td { color: td } caption { color: caption }"
                                      L" a { color: a } b.x { color: bx }");
        const StyleResolver resolver(sheet.rules);
        EXPECT_TRUE(resolver.NamesClassesOrIds());
        // A sheet with only type and universal selectors names no class or id.
        EXPECT_FALSE(StyleResolver(Sheet(L"th { color: th } * { margin: 0 }").rules).NamesClassesOrIds());
        const std::vector<std::wstring_view> none;
        const std::pair<const wchar_t*, const wchar_t*> cases[] = {
            {L"th", L"th"}, {L"TH", L"th"}, {L"td", L"td"}, {L"tr", L""}, {L"tt", L""}, {L"t", L""},
            {L"caption", L"caption"}, {L"Caption", L"caption"}, {L"captio", L""}, {L"cAption", L"caption"},
            {L"\u0163aption", L""}, {L"\u0174h", L""}, {L"a", L"a"}, {L"A", L"a"}, {L"q", L""}, {L"b", L""},
            {L"abcdefghijklmnopqrstuvwxyzabcdefg", L""}, // 33 letters: as long as "a", modulo 32
        };
        for (const auto& [tag, expected] : cases)
            EXPECT_EQ(resolver.GetValue({tag, none, L""}, L"color"), expected) << testing::PrintToString(std::wstring(tag));
    }

    // Descendant, pseudo-class, child, attribute and pseudo-element selectors all match nothing,
    // so neither p nor b gets any color.
    TEST(StyleResolverTest, CombinatorsAndPseudoClassesNeverMatch)
    {
        const CssParser sheet = Sheet(L"div p { color: green } p:hover { color: pink } p > b { color: red }"
                                      L" [x] { color: gray } p::before { color: blue }");
        const StyleResolver resolver(sheet.rules);
        const std::vector<std::wstring_view> none;
        EXPECT_EQ(resolver.GetValue({L"p", none, L""}, L"color"), L"");
        EXPECT_EQ(resolver.GetValue({L"b", none, L""}, L"color"), L"");
    }

    // .a and .b have the same specificity. The winner follows the element's class order, not the
    // order of the sheet: with classes {a, b} the color is blue, and with {b, a} it is red.
    TEST(StyleResolverTest, EqualSpecificityFavoursTheLaterClass)
    {
        const CssParser sheet = Sheet(L".a { color: red } .b { color: blue }");
        const StyleResolver resolver(sheet.rules);
        const std::vector<std::wstring_view> ab{L"a", L"b"};
        const std::vector<std::wstring_view> ba{L"b", L"a"};
        EXPECT_EQ(resolver.GetValue({L"p", ab, L""}, L"color"), L"blue");
        EXPECT_EQ(resolver.GetValue({L"p", ba, L""}, L"color"), L"red");
    }

    // GetDeclarations gives one entry per property, each with the value of the highest-precedence
    // rule that matches. For td.num, text-align is right from .num over td's left. table's width
    // is left out because the element is a td. The vector comparison also fixes the order of the
    // entries, which here is color, padding, text-align.
    TEST(StyleResolverTest, DeclarationsMergeFromLowToHighPrecedence)
    {
        const CssParser sheet = Sheet(L"td { padding: 5px; text-align: left } .num { text-align: right }"
                                      L" td.num { color: gray } table { width: 100% }");
        const std::vector<std::wstring_view> classes{L"num"};
        const StyleResolver resolver(sheet.rules);
        const auto declarations = resolver.GetDeclarations({L"td", classes, L""});
        const std::vector<StyleResolver::Declaration> expected{
            {L"color", L"gray"}, {L"padding", L"5px"}, {L"text-align", L"right"}};
        EXPECT_EQ(declarations, expected);
        // ResolveStyleValue takes the rules directly in one call and must agree with the resolver.
        EXPECT_EQ(HtmlToIp::detail::ResolveStyleValue(sheet.rules, {L"td", classes, L""}, L"text-align"), L"right");
    }
}
