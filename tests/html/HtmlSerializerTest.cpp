// HTML serialization of pugixml DOMs, from the HTML reader or loaded as XML.
#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"

#include <gtest/gtest.h>

#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        // Keeps doctype and comment nodes, which the default flags drop, so the comment case below
        // reaches the serializer; a failed load is recorded but the test goes on.
        pugi::xml_node LoadXml(pugi::xml_document& doc, const wchar_t* xml)
        {
            EXPECT_TRUE(doc.load_string(xml, pugi::parse_default | pugi::parse_doctype | pugi::parse_comments));
            return doc.first_child();
        }

        struct SerializeCase
        {
            const wchar_t* xml;
            const wchar_t* outer;
        };

        TEST(SerializeOuterHtml, EscapesTextAndAttributesButNotRawText)
        {
            // Each pair is XML input and the expected outer HTML. Text escapes &, < and >,
            // attributes also escape quotes, U+00A0 comes out as &nbsp;, and script and style text
            // stays raw. Void elements such as br, BR, img and hr get no end tag while an empty
            // span gets one. CDATA becomes escaped text, and a newline is added after <pre> so the
            // one an HTML parser drops there does not eat the content's own.
            const SerializeCase cases[] = {
                {L"<p title='a&amp;b \"c\" &lt;d&gt;'>x &lt; y &amp;&amp; z &gt; w\u00A0</p>",
                 L"<p title=\"a&amp;b &quot;c&quot; &lt;d&gt;\">x &lt; y &amp;&amp; z &gt; w&nbsp;</p>"},
                {L"<div><script>if (a &lt; b &amp;&amp; c) {}</script><style>p &gt; a {}</style></div>",
                 L"<div><script>if (a < b && c) {}</script><style>p > a {}</style></div>"},
                {L"<p>a<br/>b<BR></BR><img src='x.png'/><hr/></p>", L"<p>a<br>b<BR><img src=\"x.png\"><hr></p>"},
                {L"<p><span/></p>", L"<p><span></span></p>"},
                {L"<div><!-- note --><![CDATA[a<b]]></div>", L"<div><!-- note -->a&lt;b</div>"},
                {L"<pre>\nfirst line</pre>", L"<pre>\n\nfirst line</pre>"},
            };
            for (const auto& c : cases)
            {
                pugi::xml_document doc;
                // The input is printed with any failure to tell the cases apart.
                EXPECT_EQ(SerializeOuterHtml(LoadXml(doc, c.xml)), c.outer) << testing::PrintToString(std::wstring(c.xml));
            }
        }

        TEST(SerializeInnerHtml, GivesOnlyTheContent)
        {
            pugi::xml_document doc;
            const pugi::xml_node div = LoadXml(doc, L"<div id='test'><p>Inner</p>tail<span>More</span></div>");
            // Inner HTML is the children only, so the element's own tag and id attribute appear
            // only in the outer form.
            EXPECT_EQ(SerializeInnerHtml(div), L"<p>Inner</p>tail<span>More</span>");
            EXPECT_EQ(SerializeOuterHtml(div), L"<div id=\"test\"><p>Inner</p>tail<span>More</span></div>");
            // For the text node "Inner" the inner form is empty, as text has no children, and the
            // outer form is the text itself.
            EXPECT_EQ(SerializeInnerHtml(div.first_child().first_child()), L"");
            EXPECT_EQ(SerializeOuterHtml(div.first_child().first_child()), L"Inner");
        }

        TEST(SerializeHtml, NullNodeGivesEmptyText)
        {
            EXPECT_EQ(SerializeInnerHtml(pugi::xml_node()), L"");
            EXPECT_EQ(SerializeOuterHtml(pugi::xml_node()), L"");
        }

        // Serializing what the parser built and parsing it again gives the same tree.
        TEST(SerializeHtml, RoundTripThroughTheParserIsStable)
        {
            // The second serialization is compared with the first, not with the input, because the
            // parser rewrites markup: implied end tags, table sections, misnested b and i, and SVG
            // and MathML content.
            const wchar_t* documents[] = {
                L"<p>Normal <b>bold <i>bold-italic</i></b> normal</p>",
                L"<table><caption>C</caption><tr><th colspan=2>H</th></tr><tr><td>1<td>2</table>",
                L"<p title='&quot;&amp;&lt;'>&lt;tag&gt; &amp;amp; &nbsp;x</p>",
                L"<pre>\n\nindented\n  text</pre><textarea>\nt</textarea>",
                L"<script>if (a<b && c>d) document.write('</p>')</script><style>a>b{}</style>",
                L"<ul><li>one<li>two<ol><li>nested</ol></ul><img src=a.png alt='x'><br>",
                L"<svg viewBox='0 0 1 1'><circle r='1'/><text>&lt;</text></svg><math><mi>x</mi></math>",
                L"<!-- comment --><div><p>a<p>b</div><b>1<i>2</b>3</i>",
                L"<template><td>cell</td></template><noscript><p>n</p></noscript>",
                L"\u010Cesk\u00FD \U0001F600 \u4F60\u597D",
            };
            for (const wchar_t* html : documents)
            {
                pugi::xml_document first;
                ASSERT_TRUE(ParseHtmlDocument(html, first));
                const std::wstring once = SerializeOuterHtml(first);
                pugi::xml_document second;
                ASSERT_TRUE(ParseHtmlDocument(once, second));
                EXPECT_EQ(SerializeOuterHtml(second), once) << testing::PrintToString(std::wstring(html));
            }
        }
    }
}
