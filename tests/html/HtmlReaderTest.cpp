// HTML5 tree construction into a wide pugixml DOM.
#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    namespace
    {
        // Parses the text as a body fragment into a local document and returns the serialized
        // children of body, so each case compares markup text rather than walking the tree.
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
            // Each input is paired with its serialization after repair. The cases cover unclosed
            // and misnested elements, implied tbody and tr, input that ends inside a tag, names
            // lower-cased, and a duplicate attribute keeping its first value.
            const RepairCase cases[] = {
                {L"<p>Test <strong>bold text", L"<p>Test <strong>bold text</strong></p>"},
                {L"<p>Test <strong>text</p></strong>", L"<p>Test <strong>text</strong></p>"},
                {L"<p>a<p>b", L"<p>a</p><p>b</p>"},
                {L"<b>1<i>2</b>3</i>", L"<b>1<i>2</i></b><i>3</i>"},
                {L"<table><td>Cell</td></table>", L"<table><tbody><tr><td>Cell</td></tr></tbody></table>"},
                {L"<table><tr><td>Cell", L"<table><tbody><tr><td>Cell</td></tr></tbody></table>"},
                {L"<p class=\"broken>Test</p>", L""}, // the input ends inside the tag
                {L"x<p", L"x"}, // an unfinished tag at the end of the input is dropped, name and all
                {L"<div>a<p", L"<div>a</div>"},
                {L"x<p a", L"x"},
                {L"x<b c='d", L"x"},
                {L"x<p/", L"x"},
                {L"x</", L"x&lt;/"}, // not yet a tag: text
                {L"<ul><li>one<li>two</ul>", L"<ul><li>one</li><li>two</li></ul>"},
                {L"<My-Widget Data-X=1>w</My-Widget>", L"<my-widget data-x=\"1\">w</my-widget>"},
                {L"x<br/>y<br>z</br>", L"x<br>y<br>z<br>"},
                {L"<p id=a id=b ID=c>dup</p>", L"<p id=\"a\">dup</p>"},
                {L"", L""},
            };
            for (const auto& c : cases)
                EXPECT_EQ(ParseAndSerializeFragment(c.input), c.repaired) << "input: " << testing::PrintToString(std::wstring(c.input));
        }

        TEST(ParseHtmlFragment, DecodesEntitiesIntoText)
        {
            pugi::xml_document doc;
            // Known names, numbers in both bases and &copy without its semicolon all decode, while
            // an unknown name stays as literal text.
            const pugi::xml_node body =
                *ParseHtmlFragment(L"&lt;a&gt; &amp; &quot;q&quot; &eacute;&#x1F600;&#169;&copy &invalidEntity; &nbsp;", doc);
            ASSERT_TRUE(body.first_child());
            // All of it ends up in one text node, so the first child holds the whole decoded
            // string.
            EXPECT_STREQ(body.first_child().value(),
                         L"<a> & \"q\" \u00E9\U0001F600\u00A9\u00A9 &invalidEntity; \u00A0");
        }

        TEST(ParseHtmlFragment, KeepsForeignContentNamesInTheirSvgCase)
        {
            pugi::xml_document doc;
            const pugi::xml_node body = *ParseHtmlFragment(
                L"<svg viewBox='0 0 10 10'><linearGradient id='g'/><foreignObject/><a xlink:href='#g'/></svg>", doc);
            // child() and attribute() compare names exactly, so these lookups succeed only if
            // viewBox, linearGradient, foreignObject and xlink:href kept their mixed case.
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
            // Missing html, head and body are created, title moves into head, and the doctype and
            // leading comment stay in front of html; even empty input yields all three elements.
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
            // Parsing again into the same document must leave only the second page: one html
            // element holding the new body.
            ASSERT_TRUE(ParseHtmlDocument(L"<p>second</p>", doc));
            EXPECT_EQ(SerializeInnerHtml(doc.child(L"html").child(L"body")), L"<p>second</p>");
            EXPECT_FALSE(doc.child(L"html").next_sibling());
        }

        // Counts the elements met going down first children, stopping at the first child that is
        // not an element; "<div><div>deep" gives 2.
        std::size_t DepthBelow(pugi::xml_node node)
        {
            std::size_t depth = 0;
            while ((node = node.first_child()) && node.type() == pugi::node_element)
                ++depth;
            return depth;
        }

        std::wstring Repeat(std::wstring_view text, std::size_t times)
        {
            std::wstring result;
            result.reserve(text.size() * times);
            for (std::size_t i = 0; i < times; ++i)
                result += text;
            return result;
        }

        // <html> and <body> hold the first two places of the stack of open elements.
        constexpr std::size_t kLevelsBelowBody = kMaxHtmlTreeDepth - 2;

        // A start-tag sequence repeated levels times; elementsPerLevel is how many nested elements
        // each repeat opens, which is two for <ul><li> and four for <table><tr><td> because tbody
        // is implied.
        struct NestingCase
        {
            const wchar_t* open;
            std::size_t levels;
            std::size_t elementsPerLevel;
        };

        // Deep documents keep their text, but the tree stops growing at the
        // cap, and the report counts the start tags it dropped.
        TEST(ParseHtmlDocument, CapsTheDepthOfTheTreeAndKeepsTheText)
        {
            // Cases sit exactly at the cap, one past it, and far beyond it. <div/> opens a div as
            // <div> does, since HTML ignores the slash on a non-void element, and span and b reach
            // the cap through inline nesting.
            const NestingCase cases[] = {
                {L"<div>", kLevelsBelowBody, 1},   {L"<div>", kLevelsBelowBody + 1, 1}, {L"<div>", 10000, 1},
                {L"<span>", 100000, 1},            {L"<b>", 10000, 1},                 {L"<ul><li>", 5000, 2},
                {L"<div/>", 10000, 1},             {L"<table><tr><td>", 2000, 4},
            };
            for (const auto& c : cases)
            {
                const std::wstring html = Repeat(c.open, c.levels) + L"deep";
                pugi::xml_document doc;
                HtmlParseReport report;
                ASSERT_TRUE(ParseHtmlDocument(html, doc, &report)) << c.open << " x" << c.levels;
                const pugi::xml_node body = doc.child(L"html").child(L"body");
                // elements is the depth the tree would reach without the cap: 5000 repeats of
                // <ul><li> give 10000.
                const std::size_t elements = c.levels * c.elementsPerLevel;
                const std::size_t depth = DepthBelow(body);
                // Below the cap the depth must be exact. Above it, a repeat that opens several
                // elements can stop up to elementsPerLevel - 1 short of the cap, so the check is a
                // range.
                if (elements <= kLevelsBelowBody)
                    EXPECT_EQ(depth, elements) << c.open << " x" << c.levels;
                else // a level of several elements may stop short of the cap
                    EXPECT_TRUE(depth <= kLevelsBelowBody && depth + c.elementsPerLevel > kLevelsBelowBody)
                        << c.open << " x" << c.levels << ": " << depth;
                // flattenedElements must be zero exactly when nothing went past the cap.
                EXPECT_EQ(report.flattenedElements == 0, elements <= kLevelsBelowBody) << c.open << " x" << c.levels;
                EXPECT_NE(SerializeInnerHtml(body).find(L"deep"), std::wstring::npos) << c.open << " x" << c.levels;
            }
        }

        // Walks depth-first with an explicit stack, so measuring a very deep tree cannot overflow
        // the call stack; the root counts as depth 0.
        std::size_t MaxElementDepth(pugi::xml_node root)
        {
            std::size_t deepest = 0;
            std::vector<std::pair<pugi::xml_node, std::size_t>> stack{{root, 0}};
            while (!stack.empty())
            {
                const auto [node, depth] = stack.back();
                stack.pop_back();
                deepest = std::max(deepest, depth);
                for (pugi::xml_node child : node.children())
                    if (child.type() == pugi::node_element)
                        stack.emplace_back(child, depth + 1);
            }
            return deepest;
        }

        std::wstring AllText(const pugi::xml_document& doc)
        {
            std::wstring text;
            // Joins every text node of the document; the test only searches the result for
            // markers.
            for (const pugi::xpath_node& node : doc.select_nodes(L"//text()"))
                text += node.node().value();
            return text;
        }

        // Generated tag soup, deep enough to reach the cap many times over:
        // the tree never grows past the cap (beyond the few elements one tag
        // may imply, such as tbody and tr for a td), and every text of the
        // document stays in it.
        TEST(ParseHtmlDocument, CappedTreesKeepEveryTextOfGeneratedTagSoup)
        {
            // A mix of blocks, inline formatting, lists, tables, foreign-content roots, elements
            // with their own parsing rules, and a void br.
            const wchar_t* const tags[] = {L"div", L"p",  L"span", L"b",  L"i",    L"ul",    L"li",     L"ol",
                                           L"a",   L"em", L"h2",   L"dl", L"dd",   L"table", L"td",     L"svg",
                                           L"g",   L"math", L"mi", L"font", L"template", L"select", L"option", L"br"};
            std::mt19937 random(12345);
            int flattenedRounds = 0;
            for (int round = 0; round < 60; ++round)
            {
                std::wstring html;
                std::size_t texts = 0;
                // Each round has 2000 to 5999 tokens.
                const int tokens = 2000 + static_cast<int>(random() % 4000);
                for (int i = 0; i < tokens; ++i)
                {
                    // Picks 0 to 5 give a start tag, with 5 written as />, picks 6 and 7 an end
                    // tag, and picks 8 and 9 a numbered text marker; about six tokens in ten open
                    // an element, so depth keeps growing.
                    const unsigned pick = random() % 10;
                    const wchar_t* tag = tags[random() % std::size(tags)];
                    if (pick < 6)
                        html += std::wstring(L"<") + tag + (pick == 5 ? L"/>" : L">");
                    else if (pick < 8)
                        html += std::wstring(L"</") + tag + L">";
                    else
                        html += L"[" + std::to_wstring(texts++) + L"]";
                }
                pugi::xml_document doc;
                HtmlParseReport report;
                ASSERT_TRUE(ParseHtmlDocument(html, doc, &report)) << "round " << round;
                flattenedRounds += report.flattenedElements > 0;
                // The 4 extra levels allow for the elements one tag may imply when it is opened at
                // the cap.
                EXPECT_LE(MaxElementDepth(doc), kMaxHtmlTreeDepth + 4) << "round " << round;
                const std::wstring text = AllText(doc);
                for (std::size_t t = 0; t < texts; ++t)
                    EXPECT_NE(text.find(L"[" + std::to_wstring(t) + L"]"), std::wstring::npos)
                        << "round " << round << ": text " << t << " lost";
            }
            // More than half of the 60 rounds must actually reach the cap, so the depth check
            // above is really exercised.
            EXPECT_GT(flattenedRounds, 30); // the soup does reach the cap
        }

        // End tags of dropped elements are dropped with them, so what follows
        // the deep part lands where it belongs.
        TEST(ParseHtmlDocument, ContentAfterACappedPartKeepsItsPlace)
        {
            // Three times the cap of nested divs, each holding text, followed by as many end tags.
            const std::size_t levels = 3 * kMaxHtmlTreeDepth;
            const std::wstring html = L"<div id=outer>" + Repeat(L"<div>x", levels) + Repeat(L"</div>", levels) +
                                      L"<p>inside</p></div><p>after</p>";
            pugi::xml_document doc;
            HtmlParseReport report;
            ASSERT_TRUE(ParseHtmlDocument(html, doc, &report));
            const pugi::xml_node body = doc.child(L"html").child(L"body");
            const pugi::xml_node outer = body.first_child();
            EXPECT_STREQ(outer.attribute(L"id").value(), L"outer");
            EXPECT_STREQ(outer.last_child().name(), L"p");
            EXPECT_STREQ(outer.last_child().child_value(), L"inside");
            EXPECT_STREQ(body.last_child().child_value(), L"after");
            // The outer div uses one of the kLevelsBelowBody places, so kLevelsBelowBody - 1 inner
            // divs fit and the remaining levels - (kLevelsBelowBody - 1) are dropped.
            EXPECT_EQ(report.flattenedElements, levels - (kLevelsBelowBody - 1)); // the outer div takes one level
        }

        // Below the cap, void elements are kept (pictures stay pictures) and
        // raw-text elements still read their content as text, not markup.
        TEST(ParseHtmlDocument, KeepsVoidAndRawTextElementsBelowTheCap)
        {
            // Twice the cap of divs makes sure the elements that follow are opened at the cap,
            // where img, br, textarea and style keep their elements and i does not.
            const std::wstring html = Repeat(L"<div>", 2 * kMaxHtmlTreeDepth) +
                                      L"<img src=a.png><br><textarea><b>raw</b></textarea><style>p{}</style><i>tail</i>";
            pugi::xml_document doc;
            ASSERT_TRUE(ParseHtmlDocument(html, doc));
            pugi::xml_node deepest = doc.child(L"html").child(L"body");
            // Follows the chain of first-child divs down to the last div that was kept, where
            // nesting stopped.
            while (deepest.first_child().name() == std::wstring(L"div"))
                deepest = deepest.first_child();
            EXPECT_STREQ(deepest.child(L"img").attribute(L"src").value(), L"a.png");
            EXPECT_TRUE(deepest.child(L"br"));
            EXPECT_STREQ(deepest.child(L"textarea").child_value(), L"<b>raw</b>");
            EXPECT_STREQ(deepest.child(L"style").child_value(), L"p{}");
            EXPECT_FALSE(deepest.child(L"i")); // dropped at the cap, its text kept
            // The dropped i leaves its text as a plain text node at the end of the deepest div.
            EXPECT_EQ(std::wstring(deepest.last_child().value()), L"tail");
        }
    }
}
