// Bytes of a document in its declared or marked encoding become Unicode.
#include "common/Unicode.h"
#include "html/EncodingSniffer.h"
#include "html/HtmlReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        struct DecodeCase
        {
            const char* name;
            std::string bytes;
            std::wstring expected;
        };

        std::string Meta(const std::string& declaration, const std::string& body)
        {
            return "<html><head>" + declaration + "</head><body>" + body + "</body></html>";
        }

        std::wstring WideMeta(const std::wstring& declaration, const std::wstring& body)
        {
            return L"<html><head>" + declaration + L"</head><body>" + body + L"</body></html>";
        }

        TEST(DecodeHtmlBytes, DecodesEveryWayADocumentMarksItsEncoding)
        {
            const std::wstring czech = L"\u0161\u017E\u010D";
            const DecodeCase cases[] = {
                {"plain UTF-8", "<p>\xC5\xA1\xC5\xBE\xC4\x8D</p>", L"<p>" + czech + L"</p>"},
                {"UTF-8 with BOM", "\xEF\xBB\xBF<p>\xC5\xA1</p>", L"<p>\u0161</p>"},
                {"UTF-16LE with BOM", std::string("\xFF\xFE<\0p\0>\0a\0\x00\x26", 12), L"<p>a\u2600"},
                {"UTF-16BE with BOM", std::string("\xFE\xFF\0<\0p\0>\xD8\x3D\xDE\x00", 12), L"<p>\U0001F600"},
                {"meta charset windows-1250", Meta("<meta charset=\"windows-1250\">", "\x9A\x9E\xE8"),
                 WideMeta(L"<meta charset=\"windows-1250\">", czech)},
                {"meta http-equiv iso-8859-2",
                 Meta("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">", "\xB9\xBE\xE8"),
                 WideMeta(L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">", czech)},
                {"unquoted charset, upper case tag", Meta("<META CHARSET=windows-1250>", "\x9A"),
                 WideMeta(L"<META CHARSET=windows-1250>", L"\u0161")},
                {"latin1 label decodes as windows-1252", Meta("<meta charset=latin1>", "\x80"),
                 WideMeta(L"<meta charset=latin1>", L"\u20AC")},
                {"BOM wins over meta", "\xEF\xBB\xBF<meta charset=windows-1250>\xC5\xA1",
                 L"<meta charset=windows-1250>\u0161"},
                {"meta declaring UTF-16 in an ASCII document means UTF-8", Meta("<meta charset=utf-16>", "\xC5\xA1"),
                 WideMeta(L"<meta charset=utf-16>", L"\u0161")},
                {"meta inside a comment does not count", "<!-- <meta charset=windows-1250> -->\xC5\xA1",
                 L"<!-- <meta charset=windows-1250> -->\u0161"},
                {"unknown charset falls back to UTF-8", Meta("<meta charset=no-such-charset>", "\xC5\xA1"),
                 WideMeta(L"<meta charset=no-such-charset>", L"\u0161")},
                {"invalid UTF-8 becomes U+FFFD", "a\xFF" "b\xC3", L"a\uFFFD" "b\uFFFD"},
                {"overlong encoding becomes U+FFFD", "a\xC0\xAF", L"a\uFFFD\uFFFD"},
                {"bytes invalid in the legacy charset", Meta("<meta charset=shift_jis>", "\x82\xA0\x81"),
                 WideMeta(L"<meta charset=shift_jis>", L"\u3042\uFFFD")},
            };
            for (const auto& c : cases)
                EXPECT_EQ(FromUtf8(DecodeHtmlBytes(c.bytes)), c.expected) << c.name;
        }

        TEST(DecodeHtmlBytes, OddLengthUtf16EndsInReplacementCharacter)
        {
            EXPECT_EQ(FromUtf8(DecodeHtmlBytes(std::string("\xFF\xFEx\0y", 5))), L"x\uFFFD");
        }

        // UTF-8 goes to the parser in one pass: valid bytes as they are,
        // invalid ones repaired exactly as decoding to wide text and back
        // would repair them.
        TEST(DecodeHtmlBytes, Utf8InputIsRepairedInOnePassAsWideTextWouldBe)
        {
            std::mt19937 random(13);
            // Bytes weighted towards the ones that make and break sequences.
            const unsigned char alphabet[] = {'a', '<', ' ', 0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xC5, 0xDF, 0xE0,
                                              0xED, 0xEF, 0xBB, 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x90, 0x8F};
            for (int round = 0; round < 5000; ++round)
            {
                std::string bytes(random() % 24, '\0');
                for (char& b : bytes)
                    b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
                if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
                    continue; // a byte-order mark, which decoding drops
                const std::string expected = ToUtf8(FromUtf8(bytes));
                EXPECT_EQ(DecodeHtmlBytes(bytes), expected) << testing::PrintToString(bytes);
                EXPECT_EQ(IsValidUtf8(bytes), expected == bytes) << testing::PrintToString(bytes);
            }
            // An encoded U+FFFD is valid text, not a repair.
            EXPECT_TRUE(IsValidUtf8("a\xEF\xBF\xBD"));
            EXPECT_EQ(DecodeHtmlBytes("\xEF\xBB\xBF" "a\xEF\xBF\xBD"), "a\xEF\xBF\xBD");
        }

        TEST(PrescanMetaCharset, LooksOnlyAtTheFirst1024Bytes)
        {
            const std::string padding(1100, ' ');
            EXPECT_EQ(PrescanMetaCharset(padding + "<meta charset=windows-1250>"), "");
            EXPECT_EQ(PrescanMetaCharset("<p title='<meta charset=koi8-r>'><meta charset=windows-1250>"),
                      "windows-1250");
        }

        TEST(PrescanMetaCharset, ContentCharsetNeedsHttpEquiv)
        {
            EXPECT_EQ(PrescanMetaCharset("<meta content=\"text/html; charset=koi8-r\">"), "");
            EXPECT_EQ(PrescanMetaCharset("<meta content='text/html; charset=\"koi8-r\"' http-equiv=content-type>"),
                      "koi8-r");
        }
    }
}
