/*
 * Tests the data-URL helpers: DecodeForgivingBase64, PercentDecode and DecodeDataUrl, which splits
 * a URL into a media type and its bytes. DecodeDataUrl trims surrounding blanks and matches the
 * scheme and the base64 marker without regard to case. It lower-cases the media type and
 * percent-decodes the body before base64-decoding it. Failures come back as a result whose error()
 * holds a message naming the cause.
 */
#include "picture/DataUrl.h"

#include <gtest/gtest.h>

namespace HtmlToIp::detail
{
    namespace
    {
        std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

        TEST(DecodeForgivingBase64, AcceptsWhatBrowsersAccept)
        {
            struct Case
            {
                const char* input;
                const char* expected;
            };
            // Padding may be left out, and ASCII whitespace, including CR and LF, is skipped
            // between digits.
            const Case cases[] = {
                {"aGVsbG8=", "hello"},
                {"aGVsbG8", "hello"},      // padding left out
                {"aGVs\nbG8g d29y\r\nbGQ=", "hello world"},
                {"YQ==", "a"},
                {"YQ", "a"},
                {"", ""},
                {"+/+/", "\xfb\xff\xbf"},
            };
            for (const Case& c : cases)
            {
                const auto out = DecodeForgivingBase64(c.input);
                ASSERT_TRUE(out) << c.input;
                EXPECT_EQ(*out, Bytes(c.expected)) << c.input;
            }
        }

        TEST(DecodeForgivingBase64, RejectsBrokenInput)
        {
            // Refused: a lone digit, anything after the padding, characters outside the alphabet,
            // three '=', a leading '=', and URL-safe digits.
            for (const char* bad : {"a", "aGVsbG8=x", "aGV!bG8=", "YQ===", "=YQ=", "YQ=A", "-_-_"})
            {
                EXPECT_FALSE(DecodeForgivingBase64(bad)) << bad;
            }
        }

        TEST(PercentDecode, DecodesEscapesAndKeepsStrayPercentSigns)
        {
            EXPECT_EQ(PercentDecode("%3Csvg%20width%3D%2212%22%3E"), "<svg width=\"12\">");
            EXPECT_EQ(PercentDecode("100%"), "100%");
            // A '%' not followed by two hex digits, as in "%zz" or a final "%4", is kept
            // literally.
            EXPECT_EQ(PercentDecode("100%\" a%zz %4"), "100%\" a%zz %4");
            // Hex digits are accepted in either case, and the result is raw bytes that are not
            // re-encoded.
            EXPECT_EQ(PercentDecode("%C3%a9"), "\xC3\xA9");
        }

        TEST(DecodeDataUrl, ReadsMediaTypeAndEncoding)
        {
            struct Case
            {
                const wchar_t* url;
                const char* mediaType;
                const char* bytes;
            };
            // Only a parameter spelled exactly base64 selects base64. Other parameters such as
            // charset are dropped from the media type, and an empty media type stays empty. Text
            // after the comma comes out as UTF-8 bytes, so é becomes two bytes.
            const Case cases[] = {
                {L"data:image/png;base64,aGVsbG8=", "image/png", "hello"},
                {L"  DATA:Image/PNG;BASE64,aGVsbG8=  ", "image/png", "hello"},
                {L"data:image/svg+xml;charset=utf-8;base64,aGVsbG8=", "image/svg+xml", "hello"},
                {L"data:image/svg+xml;charset=utf-8,%3Csvg%2F%3E", "image/svg+xml", "<svg/>"},
                {L"data:image/svg+xml,<svg/>", "image/svg+xml", "<svg/>"},
                {L"data:image/svg+xml;utf8,<t>\u00e9</t>", "image/svg+xml", "<t>\xC3\xA9</t>"},
                {L"data:image/png;base64,aGVs%62G8=", "image/png", "hello"}, // percent-decoded before base64
                {L"data:;base64,aGVsbG8=", "", "hello"},
                {L"data:image/svg+xml;base64x,abc", "image/svg+xml", "abc"}, // not the base64 marker
            };
            for (const Case& c : cases)
            {
                const auto url = DecodeDataUrl(c.url);
                ASSERT_TRUE(url) << c.url;
                EXPECT_EQ(url->mediaType, c.mediaType) << c.url;
                EXPECT_EQ(url->bytes, Bytes(c.bytes)) << c.url;
            }
        }

        TEST(DecodeDataUrl, ExplainsWhyAUrlCannotBeRead)
        {
            struct Case
            {
                const wchar_t* url;
                const wchar_t* messagePart;
            };
            // Each error names its cause: a non-data scheme, no comma, digits that fail to decode
            // (non-ASCII included), or an empty body in either encoding.
            const Case cases[] = {
                {L"http://example.com/a.png", L"not a data URL"},
                {L"data:image/png;base64", L"no comma"},
                {L"data:image/png;base64,@@@@", L"invalid base64"},
                {L"data:image/png;base64,\u00e9AAA", L"invalid base64"},
                {L"data:image/png;base64,", L"no data"},
                {L"data:image/svg+xml,", L"no data"},
            };
            for (const Case& c : cases)
            {
                const auto result = DecodeDataUrl(c.url);
                ASSERT_FALSE(result) << c.url;
                const std::wstring& message = result.error().message;
                // Only part of the message is required, so it may carry more text around the
                // cause.
                EXPECT_NE(message.find(c.messagePart), std::wstring::npos) << message;
            }
        }
    }
}
