// What the MyHTML parser keeps while it reads: tokens are given back to their
// pool as soon as the tree no longer needs them.
#include "html/ModestParser.h"

#include <mycore/utils/mcobject_async.h>
#include <myhtml/tree.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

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
    }
}
