// GetClasses, GetInnerHtml and GetOuterHtml on element nodes.
#include <HtmlToIp/CommonTestable.h>

#include "html/HtmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HtmlToIp
{
    namespace
    {
        struct ClassesCase
        {
            const wchar_t* xml;
            std::vector<std::wstring> classes;
        };

        TEST(GetClasses, SplitsTheClassAttributeAtHtmlWhiteSpace)
        {
            // The cases show what separates classes: tabs, CR/LF and runs of spaces. A repeated
            // class is kept once, at its first place ('b a b' gives b, a). An empty or blank
            // attribute, or none at all, gives no classes, and an upper-case CLASS attribute is
            // still read.
            const ClassesCase cases[] = {
                {L"<div class='class1 class2 class3'/>", {L"class1", L"class2", L"class3"}},
                {L"<div class='  a\t\tb\n c\r\n'/>", {L"a", L"b", L"c"}},
                {L"<div class='b a b'/>", {L"b", L"a"}},
                {L"<div class='   '/>", {}},
                {L"<div class=''/>", {}},
                {L"<div id='x'/>", {}},
                {L"<div CLASS='Upper lower'/>", {L"Upper", L"lower"}},
                {L"<div class='x\u00A0y'/>", {L"x\u00A0y"}}, // no-break space is not a separator
            };
            for (const auto& c : cases)
            {
                pugi::xml_document doc;
                doc.load_string(c.xml);
                // Prints the input so that a failing case names itself.
                EXPECT_EQ(CommonTestable::GetClasses(doc.first_child()), c.classes)
                    << testing::PrintToString(std::wstring(c.xml));
            }
        }

        TEST(CommonTestable, NodesThatAreNotElementsGiveEmptyResults)
        {
            pugi::xml_document doc;
            doc.load_string(L"<div class='a'>text</div>");
            // Both a null node and the div's text child count as nodes that are not elements.
            for (const pugi::xml_node& node : {pugi::xml_node(), doc.first_child().first_child()})
                EXPECT_TRUE(CommonTestable::GetClasses(node).empty());
            EXPECT_EQ(CommonTestable::GetInnerHtml(pugi::xml_node()), L"");
            EXPECT_EQ(CommonTestable::GetOuterHtml(pugi::xml_node()), L"");
        }

        TEST(CommonTestable, InnerAndOuterHtmlOfAnXmlLoadedElement)
        {
            pugi::xml_document doc;
            doc.load_string(L"<div id=\"test\"><p>Inner content</p><span>More &amp; more</span><br/></div>", 116);
            const pugi::xml_node div = doc.first_child();
            // A void element such as br is written without a closing slash, &amp; stays escaped,
            // and inner HTML leaves out the div's own tags.
            EXPECT_EQ(CommonTestable::GetInnerHtml(div), L"<p>Inner content</p><span>More &amp; more</span><br>");
            EXPECT_EQ(CommonTestable::GetOuterHtml(div),
                      L"<div id=\"test\"><p>Inner content</p><span>More &amp; more</span><br></div>");
        }

        TEST(CommonTestable, WorksOnTheHtmlReadersDom)
        {
            pugi::xml_document doc;
            // The reader lowercases tag and attribute names and closes the open <B> at </P>. It
            // returns the body element, which holds the fragment's elements as children.
            const pugi::xml_node body = *detail::ParseHtmlFragment(L"<P CLASS='x  y'>a<B>b</P>", doc);
            const pugi::xml_node p = body.child(L"p");
            EXPECT_EQ(CommonTestable::GetClasses(p), (std::vector<std::wstring>{L"x", L"y"}));
            // Serializing keeps the attribute's double space; only GetClasses splits it.
            EXPECT_EQ(CommonTestable::GetOuterHtml(p), L"<p class=\"x  y\">a<b>b</b></p>");
            EXPECT_EQ(CommonTestable::GetInnerHtml(body), L"<p class=\"x  y\">a<b>b</b></p>");
        }
    }
}
