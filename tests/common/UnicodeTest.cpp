// Conversions between UTF-8 and wide text: every length of sequence, with
// runs of ASCII before, between and after them, and repairs of what is not
// Unicode.
#include "common/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        struct Piece
        {
            std::wstring wide;
            std::string utf8;
        };

        // One code point of each UTF-8 length, and ASCII.
        const Piece kPieces[] = {
            {L"a", "a"},
            {L"\u00E9", "\xC3\xA9"},
            {L"\u20AC", "\xE2\x82\xAC"},
            {L"\U0001F600", "\xF0\x9F\x98\x80"},
            {L"0123456789abcdef", "0123456789abcdef"},
        };

        TEST(Unicode, EveryMixOfSequenceLengthsRoundTrips)
        {
            // All sequences of three pieces: each length before, between and
            // after each other one, and runs of ASCII at either end.
            for (const Piece& a : kPieces)
                for (const Piece& b : kPieces)
                    for (const Piece& c : kPieces)
                    {
                        const std::wstring wide = a.wide + b.wide + c.wide;
                        const std::string utf8 = a.utf8 + b.utf8 + c.utf8;
                        EXPECT_EQ(ToUtf8(wide), utf8) << testing::PrintToString(utf8);
                        EXPECT_EQ(FromUtf8(utf8), wide) << testing::PrintToString(utf8);
                    }
        }

        TEST(Unicode, WhatIsNotUnicodeBecomesOneReplacementCharacter)
        {
            // Truncated and overlong sequences, a surrogate and a lone
            // continuation byte, each between ASCII.
            EXPECT_EQ(FromUtf8("x\xE2\x82y"), L"x\uFFFDy");
            EXPECT_EQ(FromUtf8("x\xC0\xAFy"), L"x\uFFFD\uFFFDy");
            EXPECT_EQ(FromUtf8("x\xED\xA0\x80y"), L"x\uFFFD\uFFFD\uFFFDy");
            EXPECT_EQ(FromUtf8("x\x80y"), L"x\uFFFDy");
            EXPECT_EQ(FromUtf8("\xF0\x9F\x98"), L"\uFFFD");
            // A surrogate in wide text (which UTF-8 cannot hold) is written as U+FFFD.
            std::wstring lone = L"ab";
            lone.insert(lone.begin() + 1, static_cast<wchar_t>(0xD800));
            EXPECT_EQ(ToUtf8(lone), "a\xEF\xBF\xBD" "b");
        }

        // ASCII is skipped, widened and narrowed eight at a time: whatever stands
        // at any place within or after such a block, valid or not, reads as
        // it reads alone, since no ASCII byte continues a sequence; and each
        // unit of a block lands in its place.
        TEST(Unicode, AsciiRunsOfAnyLengthLeaveWhatFollowsThemAsItIs)
        {
            const auto run = [](std::size_t length, char first) {
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += static_cast<char>(first + i % 26);
                return text;
            };
            const std::string others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x82", "\xC0\xAF",
                                          "\xED\xA0\x80", "\x80", "\xFF", "\xF4\x90\x80\x80"};
            for (std::size_t before = 0; before <= 35; ++before)
                for (std::size_t after = 0; after <= 36; after += 3)
                    for (const std::string& other : others)
                    {
                        const std::string ascii = run(before, 'a');
                        const std::string tail = run(after, 'A');
                        const std::string utf8 = ascii + other + tail;
                        const std::wstring expected = std::wstring(ascii.begin(), ascii.end()) + FromUtf8(other) +
                                                      std::wstring(tail.begin(), tail.end());
                        EXPECT_EQ(FromUtf8(utf8), expected) << testing::PrintToString(utf8);
                        EXPECT_EQ(IsValidUtf8(utf8), IsValidUtf8(other)) << testing::PrintToString(utf8);
                        EXPECT_EQ(ToValidUtf8(std::string(utf8)), ascii + ToValidUtf8(std::string(other)) + tail);
                        EXPECT_EQ(ToUtf8(expected), ToValidUtf8(std::string(utf8))) << testing::PrintToString(utf8);
                    }
        }

        TEST(Unicode, AssigningReusesTheStringAndReplacesWhatItHeld)
        {
            std::wstring text = L"a longer text than the next one";
            AssignFromUtf8(text, "\xE2\x82\xAC" "1");
            EXPECT_EQ(text, L"\u20AC1");
            AssignFromUtf8(text, "");
            EXPECT_EQ(text, L"");
        }
    }
}
