// What the MyHTML parser keeps while it reads: tokens are given back to their
// pool as soon as the tree no longer needs them.
#include "html/ModestParser.h"

#include <mycore/utils/mcobject_async.h>
#include <myhtml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    namespace
    {
        // Token records taken from the tree's pool and not given back.
        std::size_t TokensInUse(myhtml_tree_t* tree)
        {
            const mcobject_async_t* pool = tree->token->nodes_obj;
            std::size_t inUse = 0;
            for (std::size_t i = 0; i < pool->nodes_length; ++i)
            {
                const mcobject_async_node_t& node = pool->nodes[i];
                for (const mcobject_async_chunk_t* chunk = node.chunk; chunk != nullptr; chunk = chunk->prev)
                    inUse += chunk->length;
                inUse -= node.cache_length;
            }
            return inUse;
        }

        std::string Repeated(const std::string& piece, int times)
        {
            std::string text;
            for (int i = 0; i < times; ++i)
                text += piece;
            return text;
        }

        constexpr int kRepeats = 5000;

        TEST(ModestParser, EndTagTokensGoBackToThePoolOnceBuilt)
        {
            // Per repeat, the i element and its text hold a token each; the
            // end tag's token is held by nothing once the tree is built.
            const ModestDocument document = ModestDocument::Parse(Repeated("<i>x</i>", kRepeats));
            ASSERT_TRUE(document.ok());
            EXPECT_LT(TokensInUse(document.tree()), 2 * kRepeats + 50);
            EXPECT_GT(TokensInUse(document.tree()), 2 * kRepeats);
        }

        TEST(ModestParser, EndTagMadeAnElementKeepsItsToken)
        {
            // "</br>" becomes a br element that holds the end tag's token.
            const ModestDocument document = ModestDocument::Parse("<p>" + Repeated("a</br>", kRepeats) + "</p>");
            ASSERT_TRUE(document.ok());
            EXPECT_GT(TokensInUse(document.tree()), 2 * kRepeats);
            std::size_t breaks = 0;
            for (myhtml_tree_node_t* node = document.tree()->node_body->child->child; node != nullptr; node = node->next)
                if (node->tag_id == MyHTML_TAG_BR)
                {
                    ++breaks;
                    ASSERT_NE(node->token, nullptr);
                    EXPECT_EQ(node->token->tag_id, MyHTML_TAG_BR);
                    EXPECT_EQ(node->token->type & MyHTML_TOKEN_TYPE_CLOSE, 0u);
                }
            EXPECT_EQ(breaks, static_cast<std::size_t>(kRepeats));
        }

        // The text of body's descendants, in order.
        std::string BodyText(const ModestDocument& document)
        {
            std::string text;
            myhtml_tree_node_t* body = document.tree()->node_body;
            for (myhtml_tree_node_t* node = body != nullptr ? body->child : nullptr; node != nullptr;)
            {
                if (node->tag_id == MyHTML_TAG__TEXT)
                    text += NodeText(node);
                if (node->child != nullptr)
                {
                    node = node->child;
                    continue;
                }
                while (node != nullptr && node != body && node->next == nullptr)
                    node = node->parent;
                node = node != nullptr && node != body ? node->next : nullptr;
            }
            return text;
        }

        // After a doctype's name MyHTML waits for six bytes to compare with
        // PUBLIC and SYSTEM; what follows a short bogus doctype at the very
        // end of the input must not be lost while it waits.
        TEST(ModestParser, TextAfterAShortBogusDoctypeAtTheEndIsKept)
        {
            const struct
            {
                const char* html;
                const char* text;
            } cases[] = {
                {"<!DOCTYPE x y>abc", "abc"},
                {"<!DOCTYPE x y>a", "a"},
                {"<!DOCTYPE x y>a&a", "a&a"},
                {"<!DOCTYPE html x>ab", "ab"},
                {"<!DOCTYPE x y>", ""},
                {"<!DOCTYPE x yz", ""},
                {"<!DOCTYPE x y>abc<p>d", "abcd"},
                {"<p>a</p><!DOCTYPE x y>bc", "abc"},
                {"<svg><!DOCTYPE x y>ab", "ab"},
                {"<!DOCTYPE x y><b", ""},
            };
            for (const auto& c : cases)
            {
                const ModestDocument document = ModestDocument::Parse(c.html);
                ASSERT_TRUE(document.ok()) << c.html;
                EXPECT_EQ(BodyText(document), c.text) << c.html;
                // And read in chunks as long documents are, the last one short.
                const std::string before(3000, 'x');
                ModestParseOptions options;
                options.chunkBytes = 1024;
                const ModestDocument chunked = ModestDocument::Parse("<p>" + before + "</p>" + c.html, options);
                ASSERT_TRUE(chunked.ok()) << c.html;
                const std::string text = BodyText(chunked);
                EXPECT_TRUE(text.size() >= before.size() && text.compare(0, before.size(), before) == 0) << c.html;
                EXPECT_EQ(text.substr(std::min(text.size(), before.size())), c.text) << c.html;
            }
        }

        // NUL characters in text are dropped in HTML content, however many
        // come in a row, and the text around them stays whole; in SVG each
        // becomes U+FFFD. Read whole and in chunks alike.
        TEST(ModestParser, NulCharactersInTextAreDroppedWhereHtmlDropsThem)
        {
            using namespace std::string_view_literals;
            const struct
            {
                std::string_view html;
                std::string_view text;
            } cases[] = {
                {"a\0\0b\0c"sv, "abc"sv},
                {"a\0\0\0b\0\0c\0d"sv, "abcd"sv},
                {"\0\0" "1\0\n<table>x</table>"sv, "1\nx"sv}, // x is put before the table, after the text
                {"\0\0" "1\0\n<table><<t"sv, "1\n<"sv},
                {"<table>a\0\0b\0c</table>"sv, "abc"sv},
                {"<p>\0\0\0</p>x\0\0y\0"sv, "xy"sv},
                {"<svg><text>a\0\0b</text></svg>"sv, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"sv},
            };
            for (const auto& c : cases)
            {
                const std::string shown(c.html.begin(), c.html.end());
                const ModestDocument document = ModestDocument::Parse(c.html);
                ASSERT_TRUE(document.ok());
                EXPECT_EQ(BodyText(document), c.text) << testing::PrintToString(shown);
                ModestParseOptions options;
                options.chunkBytes = 2;
                const ModestDocument chunked = ModestDocument::Parse(c.html, options);
                ASSERT_TRUE(chunked.ok());
                EXPECT_EQ(BodyText(chunked), c.text) << "in chunks: " << testing::PrintToString(shown);
            }
        }

        // The input ending inside an end tag drops that tag, as HTML5 does;
        // the document around it is built as for any other input.
        TEST(ModestParser, InputEndingInsideAnEndTagStillBuildsTheDocument)
        {
            const struct
            {
                const char* html;
                const char* text;
            } cases[] = {
                {"</a/", ""}, {"</a b", ""}, {"</a b=", ""}, {"</a b='c", ""}, {"</RRR\xEF\xBF\xBD/", ""},
                {"x</a/", "x"}, {"<p>x</p></p/", "x"}, {"<table><td>x</td></tr/", "x"},
            };
            for (const auto& c : cases)
            {
                const ModestDocument document = ModestDocument::Parse(c.html);
                ASSERT_TRUE(document.ok()) << c.html;
                ASSERT_NE(document.tree()->node_html, nullptr) << c.html;
                ASSERT_NE(document.tree()->node_body, nullptr) << c.html;
                EXPECT_EQ(BodyText(document), c.text) << c.html;
            }
        }
    }
}
