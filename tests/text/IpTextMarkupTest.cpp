// The inline markup of IP text: encoding, strict decoding, header splitting.
#include "common/IpTextMarkup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        using S = InlineStyle;

        // One case: the plain text, its spans, and the exact encoding they must produce.
        struct RoundTripCase
        {
            std::wstring plain;
            std::vector<StyledSpan> spans;
            std::wstring encoded;
        };

        TEST(IpTextMarkup, EncodesAndDecodesBackToTheSameTextAndSpans)
        {
            // Spans are (style, begin, end) offsets into the plain text, and end is exclusive.
            // "Normal " is 7 characters, so Bold 7..23 covers "bold bold-italic" and Italic 12..23
            // nests inside it and closes first. Markup characters in the plain text gain a
            // backslash. Offsets count wchar_t units, so the emoji span ends at one or two
            // depending on the size of wchar_t.
            const RoundTripCase cases[] = {
                {L"plain", {}, L"plain"},
                {L"", {}, L""},
                {L"a{b}c\\d|e}", {}, L"a\\{b\\}c\\\\d\\|e\\}"},
                {L"Normal bold bold-italic normal",
                 {{S::Bold, 7, 23}, {S::Italic, 12, 23}},
                 L"Normal {b}bold {i}bold-italic{/i}{/b} normal"},
                {L"H2O x2", {{S::Subscript, 1, 2}, {S::Superscript, 5, 6}}, L"H{sub}2{/sub}O x{sup}2{/sup}"},
                {L"line\nnext", {{S::Underline, 0, 9}}, L"{u}line\nnext{/u}"},
                {L"{b}", {{S::Bold, 0, 3}}, L"{b}\\{b\\}{/b}"},
                {L"same", {{S::Bold, 0, 4}, {S::Bold, 0, 4}}, L"{b}{b}same{/b}{/b}"},
                {L"\U0001F600\u010D", {{S::Italic, 0, std::wstring(L"\U0001F600").size()}},
                 L"{i}\U0001F600{/i}\u010D"},
            };
            for (const auto& c : cases)
            {
                const auto encoded = EncodeIpText(c.plain, c.spans);
                ASSERT_TRUE(encoded) << testing::PrintToString(c.plain);
                EXPECT_EQ(*encoded, c.encoded);
                const auto decoded = DecodeIpText(*encoded);
                ASSERT_TRUE(decoded) << testing::PrintToString(*encoded);
                EXPECT_EQ(decoded->plain, c.plain);
                EXPECT_EQ(decoded->spans, c.spans);
            }
        }

        // Escaping writes the runs between markup characters whole: every
        // text of up to five characters, markup characters at each place
        // and side by side, decodes back to itself with one backslash more
        // per markup character.
        TEST(IpTextMarkup, EveryShortTextEscapesAndDecodesBackToItself)
        {
            // 'a' and the accented e are ordinary, and the backslash, both braces and the bar are
            // markup.
            const std::wstring alphabet = L"a\\{}|\u00E9";
            std::vector<std::wstring> texts{L""};
            // Each pass extends only the texts added by the pass before, from begin to end, so
            // five passes give every text of length 0 to 5: 1+6+36+216+1296+7776 = 9331 texts.
            for (std::size_t begin = 0, length = 0; length < 5; ++length)
            {
                const std::size_t end = texts.size();
                for (std::size_t i = begin; i < end; ++i)
                    for (const wchar_t c : alphabet)
                        texts.push_back(texts[i] + c);
                begin = end;
            }
            for (const std::wstring& text : texts)
            {
                // A leading "x" checks that escaping appends to what is already there.
                std::wstring escaped = L"x";
                AppendEscaped(escaped, text);
                // Each markup character gains exactly one backslash. For example, "a{|" escapes to
                // "xa\{\|", which is 6 = 1 + 3 + 2 characters.
                const std::size_t markup = static_cast<std::size_t>(
                    std::count_if(text.begin(), text.end(), [](wchar_t c) { return c != L'a' && c != L'\u00E9'; }));
                EXPECT_EQ(escaped.size(), 1 + text.size() + markup) << testing::PrintToString(text);
                const auto decoded = DecodeIpText(escaped);
                ASSERT_TRUE(decoded) << testing::PrintToString(escaped);
                EXPECT_EQ(decoded->plain, L"x" + text);
                EXPECT_TRUE(decoded->spans.empty());
            }
        }

        TEST(IpTextMarkup, EncodeRejectsCrossingOrOutOfRangeSpansAndDropsEmptyOnes)
        {
            // The spans 0..2 and 1..3 cross. The next two have an end past the length of 4 and a
            // begin after the end. The empty span 2..2 is dropped, so the plain text comes back
            // unchanged.
            EXPECT_FALSE(EncodeIpText(L"abcd", {{S::Bold, 0, 2}, {S::Italic, 1, 3}}));
            EXPECT_FALSE(EncodeIpText(L"abcd", {{S::Bold, 2, 5}}));
            EXPECT_FALSE(EncodeIpText(L"abcd", {{S::Bold, 3, 2}}));
            EXPECT_EQ(EncodeIpText(L"abcd", {{S::Bold, 2, 2}}), L"abcd");
        }

        struct MalformedCase
        {
            const wchar_t* text;
            // The offset in the text where decoding reports the error.
            std::size_t errorOffset;
        };

        TEST(IpTextMarkup, DecodeReportsWhereMalformedTextGoesWrong)
        {
            // Unclosed tags are reported at the end of the text, crossed tags at the first closing
            // tag that doesn't match, and a dangling escape at its backslash.
            const MalformedCase cases[] = {
                {L"a{x}b", 1},        // unknown tag
                {L"{b}a", 4},         // never closed
                {L"a{/b}", 1},        // closed but not open
                {L"{b}{i}a{/b}{/i}", 7}, // crossed
                {L"a{b", 1},          // tag without end
                {L"a}b", 1},          // lone closing brace
                {L"a|b", 1},          // unescaped separator
                {L"ab\\", 2},         // dangling escape
                {L"a\\nb", 1},        // escape of an ordinary character
                {L"{B}a{/B}", 0},     // tag names are lower case
            };
            for (const auto& c : cases)
            {
                // 999 is a sentinel, so a decoder that never writes the offset fails the offset
                // check.
                std::size_t offset = 999;
                EXPECT_FALSE(DecodeIpText(c.text, &offset)) << testing::PrintToString(std::wstring(c.text));
                EXPECT_EQ(offset, c.errorOffset) << testing::PrintToString(std::wstring(c.text));
            }
        }

        TEST(IpTextMarkup, HeaderSplitsOnlyAtUnescapedBars)
        {
            // Escapes stay in the cells, and a trailing bar adds an empty last cell.
            EXPECT_EQ(SplitHeaderCells(L"A|B\\|C|{b}D{/b}|"),
                      (std::vector<std::wstring>{L"A", L"B\\|C", L"{b}D{/b}", L""}));
            // An empty header is one empty cell, not zero cells.
            EXPECT_EQ(SplitHeaderCells(L""), (std::vector<std::wstring>{L""}));
            // The text is x, an escaped backslash, and then a bar that is not escaped, so the
            // split happens there.
            EXPECT_EQ(SplitHeaderCells(L"x\\\\|y"), (std::vector<std::wstring>{L"x\\\\", L"y"}));
        }
    }
}
