/*
 * Checks EncodeBase64 and DecodeBase64Digits in three ways: the standard vectors in both
 * directions, inputs the decoder must refuse, and random round trips for lengths 0 to 199. The
 * decoder takes digits alone, so every test strips the '=' padding from encoded text before
 * decoding it.
 */
#include "common/Base64.h"

#include <gtest/gtest.h>

#include <random>

namespace HtmlToIp::detail
{
    namespace
    {
        std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

        TEST(Base64, EncodesAndDecodesTheStandardVectors)
        {
            // RFC 4648, section 10.
            const std::pair<const char*, const char*> cases[] = {
                {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
                {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
            };
            for (const auto& [plain, encoded] : cases)
            {
                EXPECT_EQ(EncodeBase64(Bytes(plain)), encoded) << plain;
                std::string digits = encoded;
                // For "Zg==" the last non-'=' is at index 1, so erasing from 2 leaves "Zg". For ""
                // npos + 1 wraps to 0 and nothing is erased.
                digits.erase(digits.find_last_not_of('=') + 1);
                EXPECT_EQ(DecodeBase64Digits(digits), Bytes(plain)) << encoded;
            }
            // These bytes split into six-bit groups of 62 and 63, which checks the two non-letter
            // digits of the standard alphabet.
            EXPECT_EQ(EncodeBase64(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
        }

        TEST(Base64, RefusesWhatIsNotDigits)
        {
            // Refused: padding, a five-digit tail that cannot make a whole byte, whitespace,
            // URL-safe digits and non-ASCII bytes.
            for (const char* bad : {"Zm9v=", "Zm9vY", "Zm 9v", "Zm9v\n", "Zm-_", "\xC3\xA9xx"})
                EXPECT_FALSE(DecodeBase64Digits(bad).has_value()) << bad;
        }

        TEST(Base64, EveryByteSequenceRoundTrips)
        {
            // A fixed seed makes every run test the same data.
            std::mt19937 random(20261213);
            std::uniform_int_distribution<int> byte(0, 255);
            for (std::size_t length = 0; length < 200; ++length)
            {
                std::vector<std::uint8_t> bytes(length);
                for (auto& b : bytes)
                    b = static_cast<std::uint8_t>(byte(random));
                std::string digits = EncodeBase64(bytes);
                // The encoded length is padded to whole quartets: 4 bytes give (4+2)/3*4 = 8
                // digits.
                ASSERT_EQ(digits.size(), (length + 2) / 3 * 4);
                digits.erase(digits.find_last_not_of('=') + 1);
                EXPECT_EQ(DecodeBase64Digits(digits), bytes) << "length " << length;
            }
        }
    }
}
