// HTML5 tree construction into a wide pugixml DOM.
#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"

#include <gtest/gtest.h>

#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        std::wstring ParseAndSerializeFragment(const std::wstring& html)
        {
            pugi::xml_document doc;
            const pugi::xml_node body = *ParseHtmlFragment(html, doc);
            EXPECT_TRUE(body) << "fragment did not parse";
            return SerializeInnerHtml(body);
        }

        struct RepairCase
        {
            const wchar_t* input;
            const wchar_t* repaired;
        };

        TEST(ParseHtmlFragment, RepairsMalformedMarkupAsBrowsersDo)
        {
            const RepairCase cases[] = {
                {L"<p>Test <strong>bold text", L"<p>Test <strong>bold text</strong></p>"},
                {L"<p>Test <strong>text</p></strong>", L"<p>Test <strong>text</strong></p>"},
                {L"<p>a<p>b", L"<p>a</p><p>b</p>"},
                {L"<b>1<i>2</b>3</i>", L"<b>1<i>2</i></b><i>3</i>"},
                {L"<table><td>Cell</td></table>", L"<table><tbody><tr><td>Cell</td></tr></tbody></table>"},
                {L"<table><tr><td>Cell", L"<table><tbody><tr><td>Cell</td></tr></tbody></table>"},
                {L"<p class=\"broken>Test</p>", L""}, // the input ends inside the tag
                {L"<ul><li>one<li>two</ul>", L"<ul><li>one</li><li>two</li></ul>"},
                {L"<My-Widget Data-X=1>w</My-Widget>", L"<my-widget data-x=\"1\">w</my-widget>"},
                {L"x<br/>y<br>z</br>", L"x<br>y<br>z<br>"},
                {L"<p id=a id=b>dup</p>", L"<p id=\"a\">dup</p>"},
                {L"", L""},
            };
            for (const auto& c : cases)
                EXPECT_EQ(ParseAndSerializeFragment(c.input), c.repaired) << "input: " << testing::PrintToString(std::wstring(c.input));
        }

        TEST(ParseHtmlFragment, DecodesEntitiesIntoText)
        {
            pugi::xml_document doc;
            const pugi::xml_node body =
                *ParseHtmlFragment(L"&lt;a&gt; &amp; &quot;q&quot; &eacute;&#x1F600;&#169;&copy &invalidEntity; &nbsp;", doc);
            ASSERT_TRUE(body.first_child());
            EXPECT_STREQ(body.first_child().value(),
                         L"<a> & \"q\" \u00E9\U0001F600\u00A9\u00A9 &invalidEntity; \u00A0");
        }

        TEST(ParseHtmlFragment, KeepsForeignContentNamesInTheirSvgCase)
        {
            pugi::xml_document doc;
            const pugi::xml_node body = *ParseHtmlFragment(
                L"<svg viewBox='0 0 10 10'><linearGradient id='g'/><foreignObject/><a xlink:href='#g'/></svg>", doc);
            const pugi::xml_node svg = body.child(L"svg");
            ASSERT_TRUE(svg);
            EXPECT_STREQ(svg.attribute(L"viewBox").value(), L"0 0 10 10");
            EXPECT_TRUE(svg.child(L"linearGradient"));
            EXPECT_TRUE(svg.child(L"foreignObject"));
            EXPECT_STREQ(svg.child(L"a").attribute(L"xlink:href").value(), L"#g");
        }

        TEST(ParseHtmlDocument, BuildsHtmlHeadBodyAndKeepsDoctypeAndComments)
        {
            pugi::xml_document doc;
            ASSERT_TRUE(ParseHtmlDocument(L"<!DOCTYPE html><!--c--><title>T</title><p>x", doc));
            EXPECT_EQ(SerializeOuterHtml(doc),
                      L"<!DOCTYPE html><!--c--><html><head><title>T</title></head><body><p>x</p></body></html>");
            pugi::xml_document empty;
            ASSERT_TRUE(ParseHtmlDocument(L"", empty));
            EXPECT_EQ(SerializeOuterHtml(empty), L"<html><head></head><body></body></html>");
        }

        TEST(ParseHtmlDocument, ReplacesAPreviousDocument)
        {
            pugi::xml_document doc;
            ASSERT_TRUE(ParseHtmlDocument(L"<p>first</p>", doc));
            ASSERT_TRUE(ParseHtmlDocument(L"<p>second</p>", doc));
            EXPECT_EQ(SerializeInnerHtml(doc.child(L"html").child(L"body")), L"<p>second</p>");
            EXPECT_FALSE(doc.child(L"html").next_sibling());
        }

        std::size_t DepthBelow(pugi::xml_node node)
        {
            std::size_t depth = 0;
            while ((node = node.first_child()) && node.type() == pugi::node_element)
                ++depth;
            return depth;
        }

        struct NestingCase
        {
            const wchar_t* tag;
            std::size_t levels;
        };

        // Deeply nested documents must neither overflow the stack (gumbo
        // recurses over the tree) nor lose levels.
        TEST(ParseHtmlDocument, SurvivesDeepNesting)
        {
            const NestingCase cases[] = {{L"div", 10000}, {L"span", 10000}, {L"b", 10000}, {L"span", 100000}};
            for (const auto& c : cases)
            {
                std::wstring html;
                const std::wstring open = std::wstring(L"<") + c.tag + L">";
                for (std::size_t i = 0; i < c.levels; ++i)
                    html += open;
                html += L"deep";
                pugi::xml_document doc;
                ASSERT_TRUE(ParseHtmlDocument(html, doc)) << c.tag << " x" << c.levels;
                const pugi::xml_node body = doc.child(L"html").child(L"body");
                EXPECT_EQ(DepthBelow(body), c.levels) << c.tag;
                const std::wstring serialized = SerializeInnerHtml(body);
                EXPECT_EQ(serialized.size(), html.size() + c.levels * (open.size() + 1)) << c.tag;
            }
        }
    }
}
