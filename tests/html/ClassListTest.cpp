// Whether an element has a class: a name of its class list, never a part of one.
#include "html/ClassList.h"

#include <gtest/gtest.h>

namespace HtmlToIp::detail
{
    namespace
    {
        TEST(HasClass, MatchesWholeNamesOfTheFirstClassAttributeOnly)
        {
            struct Case
            {
                const wchar_t* attribute;
                bool has;
            } cases[] = {
                {L"latex", true},          {L"x latex y", true},     {L"\tlatex\n", true},
                {L"x\x0Clatex", true},     {L"latexy", false},        {L"xlatex", false},
                {L"x-latex latex-x", false}, {L"LATEX", false},       {L"", false},
                {L"lat ex", false},
            };
            for (const Case& c : cases)
            {
                pugi::xml_document doc;
                pugi::xml_node div = doc.append_child(L"div");
                div.append_attribute(L"class").set_value(c.attribute);
                div.append_attribute(L"CLASS").set_value(L"latex"); // a second one is not read
                EXPECT_EQ(HasClass(div, L"latex"), c.has) << testing::PrintToString(std::wstring(c.attribute));
            }
            pugi::xml_document doc;
            pugi::xml_node div = doc.append_child(L"div");
            div.append_attribute(L"Class").set_value(L"a latex"); // the name in any letter case
            EXPECT_TRUE(HasClass(div, L"latex"));
            EXPECT_FALSE(HasClass(div, L""));
            EXPECT_FALSE(HasClass(div.append_child(pugi::node_pcdata), L"latex"));
        }
    }
}
