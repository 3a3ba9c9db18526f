// HTML fragments become paragraphs of IP text.
#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/TextParser.h>

#include "common/IpTextMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace HtmlToIp
{
    namespace
    {
        // One check: HTML for the parser and the paragraph text it must produce.
        struct ParagraphCase
        {
            const wchar_t* html;
            const wchar_t* text;
        };

        // Besides matching the expected text, each result is decoded, so every expected string is
        // also shown to be well-formed IP text.
        void ExpectParagraphs(const TextParser& parser, std::initializer_list<ParagraphCase> cases)
        {
            for (const auto& c : cases)
            {
                const std::wstring text = parser.Parse(c.html).text;
                // Prints the input on a mismatch, since many cases share one test.
                EXPECT_EQ(text, c.text) << "html: " << testing::PrintToString(std::wstring(c.html));
                EXPECT_TRUE(detail::DecodeIpText(text)) << "not valid IP text: " << testing::PrintToString(text);
            }
        }

        TEST(TextParser, DecodesEntitiesAndEscapesMarkupCharacters)
        {
            ExpectParagraphs(TextParser(nullptr), {
                {L"<p>&lt;test&gt; &amp; &quot;quote&quot;</p>", L"<test> & \"quote\""},
                {L"<p>&eacute;&#x10D;&#269;&euro;&nbsp;&hellip;&NotANamedEntity;</p>",
                 L"\u00E9\u010D\u010D\u20AC\u00A0\u2026&NotANamedEntity;"},
                {L"<p>{b} a|b \\ }</p>", L"\\{b\\} a\\|b \\\\ \\}"},
                {L"<p>Test 😀 🎉 ✓ 你好世界 こんにちは</p>", L"Test 😀 🎉 ✓ 你好世界 こんにちは"},
            });
        }

        // In "a <b> b </b> c" the blank opening the b merges with the one after a, and the one
        // closing it merges with the one before c, so the tags close up on b; pre text and
        // non-breaking spaces keep every blank.
        TEST(TextParser, CollapsesWhiteSpaceAsABrowserLaysItOut)
        {
            ExpectParagraphs(TextParser(nullptr), {
                {L"<p>  Simple \t\n text  </p>", L"Simple text"},
                {L"<p>a <b> b </b> c</p>", L"a {b}b{/b} c"},
                {L"<p>a<b> </b>c</p>", L"a c"},
                {L"<p>keep\u00A0\u00A0nbsp</p>", L"keep\u00A0\u00A0nbsp"},
                {L"<p>First line<br/>Second line<br>Third line</p>", L"First line\nSecond line\nThird line"},
                {L"<p>a <br> b<br><br>c</p>", L"a\nb\n\nc"},
                {L"<p>one</p>\n  <p>two</p><div><p>three</p></div>", L"one\ntwo\nthree"},
                {L"<ul><li>First item</li><li>Second item</li></ul>", L"First item\nSecond item"},
                {L"<pre>  x  y\n z</pre>after", L"  x  y\n z\nafter"},
                {L"<p>x<script>var a = '<b>';</script><style>p{}</style>y</p>", L"xy"},
                {L"", L""},
            });
        }

        // strong maps to b and em to i; a b inside a b opens nothing new, empty runs vanish, open
        // ones close at the end, and in "<b>1<i>2</b>3</i>" the i closes with the b and reopens
        // for 3.
        TEST(TextParser, KeepsInlineFormattingInMarkup)
        {
            ExpectParagraphs(TextParser(nullptr), {
                {L"<p><b>Bold text</b></p>", L"{b}Bold text{/b}"},
                {L"<p>Normal <b>bold <i>bold-italic</i></b> normal</p>", L"Normal {b}bold {i}bold-italic{/i}{/b} normal"},
                {L"<p><strong><em><u><sub><sup>Deep</sup></sub></u></em></strong></p>",
                 L"{b}{i}{u}{sub}{sup}Deep{/sup}{/sub}{/u}{/i}{/b}"},
                {L"<p><b>x<strong>y</strong></b></p>", L"{b}xy{/b}"},
                {L"<p>a<b></b><i> </i>b</p>", L"a b"},
                {L"<p>H<sub>2</sub>O</p>", L"H{sub}2{/sub}O"},
                {L"<p>Text <strong>bold <em>italic", L"Text {b}bold {i}italic{/i}{/b}"},
                {L"<p>Test <strong>text</p></strong>", L"Test {b}text{/b}"},
                {L"<b>1<i>2</b>3</i>", L"{b}1{i}2{/i}{/b}{i}3{/i}"},
            });
        }

        // A quote that never closes yields no text; stray brackets and ampersands stay as text.
        TEST(TextParser, MalformedInputStillGivesText)
        {
            ExpectParagraphs(TextParser(nullptr), {
                {L"<p class=\"broken>Test</p>", L""},
                {L"<p>Test &invalidEntity; text</p>", L"Test &invalidEntity; text"},
                {L"</p></b><p", L""},
                {L"<<>>&&;;", L"<<>>&&;;"},
            });
        }

        TEST(TextParser, UsesStyleRulesAndStyleAttributes)
        {
            // Rules are keyed by selector, then by property; a class and a type with a class are
            // matched below.
            CssParser css;
            css.rules[L".strong"][L"font-weight"] = L"bold";
            css.rules[L".hidden"][L"display"] = L"none";
            css.rules[L"span.block"][L"display"] = L"block";
            const TextParser parser(&css);
            ExpectParagraphs(parser, {
                {L"<p>a <span class='strong'>b</span></p>", L"a {b}b{/b}"},
                {L"<p>a<span class='hidden'>secret</span>b</p>", L"ab"},
                {L"<p>a<span class='block'>b</span>c</p>", L"a\nb\nc"},
                {L"<p><span style='font-style: italic; text-decoration: underline'>x</span></p>", L"{i}{u}x{/u}{/i}"},
                {L"<p>H<span style='vertical-align:sub'>2</span><span style=\"white-space: pre\"> a  b</span></p>",
                 L"H{sub}2{/sub} a  b"},
                {L"<p>x<span hidden>y</span></p>", L"x"},
            });
            // Without a sheet, classes mean nothing.
            ExpectParagraphs(TextParser(nullptr), {{L"<p>a <span class='strong'>b</span></p>", L"a b"}});
        }

        TEST(TextParser, LongParagraphKeepsEveryCharacter)
        {
            const std::wstring piece = L"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
            std::wstring html = L"<p>";
            // Each copy ends in a blank.
            for (int i = 0; i < 10000; ++i)
                html += piece;
            html += L"</p>";
            const std::wstring text = TextParser(nullptr).Parse(html).text;
            EXPECT_EQ(text.size(), piece.size() * 10000 - 1); // the final blank collapses away
            // The start is compared too, so a text of the right length but shifted fails.
            EXPECT_EQ(text.substr(0, piece.size()), piece);
        }

        TEST(TextParser, DeeplyNestedFormattingParsesIteratively)
        {
            std::wstring html;
            // Even indices open b, odd ones span, and none closes: 10000 levels, 5000 of them b.
            for (int i = 0; i < 10000; ++i)
                html += (i % 2 == 0) ? L"<b>" : L"<span>";
            html += L"deep";
            // Only the outermost b gives tags, as a b inside a b opens nothing new.
            EXPECT_EQ(TextParser(nullptr).Parse(html).text, L"{b}deep{/b}");
        }
    }
}
