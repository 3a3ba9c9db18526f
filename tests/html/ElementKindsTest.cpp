// The one table of element kinds: lookups ignore letter case, and what the
// serializer, the text renderer and the walker read from it agrees.
#include "html/ElementKinds.h"

#include <gtest/gtest.h>

namespace HtmlToIp::detail
{
    namespace
    {
        // A lookup matches whole names only: a void name in upper case still matches, but a longer
        // name that begins with one does not.
        TEST(ElementKinds, VoidElementsIgnoreLetterCase)
        {
            EXPECT_TRUE(TraitsOf(L"br").isVoid);
            EXPECT_TRUE(TraitsOf(L"IMG").isVoid);
            EXPECT_FALSE(TraitsOf(L"p").isVoid);
            EXPECT_FALSE(TraitsOf(L"brr").isVoid);
        }

        TEST(ElementKinds, UnknownNamesAreInlineWithoutTraits)
        {
            // Names not in the table, including the empty name and names that only resemble listed
            // ones, get the default Inline kind with every flag false.
            for (const wchar_t* name : {L"", L"span", L"x-widget", L"h7", L"a", L"zz"})
            {
                const ElementTraits traits = TraitsOf(name);
                EXPECT_EQ(traits.kind, ElementKind::Inline) << testing::PrintToString(std::wstring(name));
                EXPECT_FALSE(traits.isVoid || traits.isRawText || traits.preformatted || traits.dropsLeadingNewline);
            }
        }

        TEST(ElementKinds, BlocksAndNonContentAsLayoutSeesThem)
        {
            // Each case gives the kind TraitsOf must return and whether IsBlockKind counts that
            // kind as a block. A cell, non-content, math and picture are not blocks, while table
            // parts and rules are.
            struct Case
            {
                const wchar_t* name;
                ElementKind kind;
                bool block;
            } cases[] = {
                {L"DIV", ElementKind::Container, true},     {L"p", ElementKind::Paragraph, true},
                {L"listing", ElementKind::Paragraph, true}, {L"h6", ElementKind::Heading, true},
                {L"menu", ElementKind::List, true},         {L"tr", ElementKind::TablePart, true},
                {L"td", ElementKind::Cell, false},          {L"hr", ElementKind::Rule, true},
                {L"button", ElementKind::NonContent, false}, {L"math", ElementKind::Math, false},
                {L"svg", ElementKind::Picture, false},      {L"b", ElementKind::Inline, false},
            };
            for (const Case& c : cases)
            {
                EXPECT_EQ(TraitsOf(c.name).kind, c.kind) << testing::PrintToString(std::wstring(c.name));
                // Both checks go through TraitsOf, so a name's letter case must not change its
                // kind either.
                EXPECT_EQ(IsBlockKind(TraitsOf(c.name).kind), c.block) << testing::PrintToString(std::wstring(c.name));
            }
        }
    }
}
