// The attributes read of every element in one pass must be the ones a lookup
// by name finds: the first of each name, class in any letter case.
#include "html/PresentationAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        TEST(PresentationAttributes, FindsTheFirstOfEachAsALookupByNameDoes)
        {
            using Attributes = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
            struct Case
            {
                Attributes attributes;
                PresentationAttributes expected;
            };
            // Each case is an element's attributes in order and what the read must give: the first
            // class whatever its letter case, the first id and style even when empty, and hidden
            // set by its mere presence whatever its value. Only exact names count for id and
            // style.
            const Case cases[] = {
                {{}, {}},
                {{{L"class", L"a b"}, {L"id", L"x"}, {L"style", L"color: red"}},
                 {L"a b", L"x", L"color: red", false}},
                {{{L"CLASS", L"first"}, {L"class", L"second"}}, {L"first", {}, {}, false}},
                {{{L"id", L"one"}, {L"id", L"two"}, {L"style", L""}, {L"style", L"b"}}, {{}, L"one", L"", false}},
                {{{L"hidden", L""}}, {{}, {}, {}, true}},
                {{{L"href", L"h"}, {L"title", L"t"}, {L"hidden", L"until-found"}}, {{}, {}, {}, true}},
                // Names that only begin like the ones read, or differ in case where case counts.
                {{{L"classes", L"no"}, {L"ids", L"no"}, {L"ID", L"no"}, {L"styles", L"no"}, {L"Style", L"no"},
                  {L"hiddenx", L""}, {L"h", L""}, {L"c", L""}, {L"i", L""}, {L"s", L""}},
                 {}},
            };
            for (const Case& c : cases)
            {
                pugi::xml_document doc;
                pugi::xml_node element = doc.append_child(L"span");
                for (const auto& [name, value] : c.attributes)
                    element.append_attribute(name).set_value(value);
                // The element is built fresh per case, so attributes from one case never reach the
                // next.
                const PresentationAttributes found = ReadPresentationAttributes(element);
                // Failures are labelled by the first attribute's name, or an empty string when
                // there are none.
                const std::string what = testing::PrintToString(std::wstring(c.attributes.empty() ? L"" : c.attributes[0].first));
                // Each field is compared on its own, so a failure names the field that differs.
                EXPECT_EQ(found.classes, c.expected.classes) << what;
                EXPECT_EQ(found.id, c.expected.id) << what;
                EXPECT_EQ(found.style, c.expected.style) << what;
                EXPECT_EQ(found.hidden, c.expected.hidden) << what;
            }
            pugi::xml_document doc;
            // A text node has no attributes, so every field stays at its default.
            const PresentationAttributes text = ReadPresentationAttributes(doc.append_child(pugi::node_pcdata));
            EXPECT_TRUE(text.classes.empty() && text.id.empty() && text.style.empty() && !text.hidden);
        }
    }
}
