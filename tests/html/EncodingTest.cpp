// Bytes of a document in its declared or marked encoding become Unicode.
#include "common/Unicode.h"
#include "html/EncodingLabels.h"
#include "html/EncodingSniffer.h"
#include "html/HtmlReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace HtmlToIp::detail
{
    namespace
    {
        // One input as raw bytes, and the wide text DecodeHtmlBytes must return for it.
        struct DecodeCase
        {
            const char* name;
            std::string bytes;
            std::wstring expected;
        };

        // Wraps a declaration and a body in a minimal page, so the declaration sits in the head
        // where the prescan looks; WideMeta builds the same page as the expected wide text.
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
            // The declaration stays in the decoded text, so the expected values wrap the same
            // declaration; only a byte-order mark is removed. The UTF-16 cases pass an explicit
            // length of 12 because their zero bytes would end a C string. The cases also fix
            // precedence: a BOM beats a meta, and a meta inside a comment is ignored.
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
                EXPECT_EQ(DecodeHtmlBytes(c.bytes), c.expected) << c.name;
        }

        // A declared label, the body bytes that follow it, the expected decoded body, and a piece
        // of text the warning must contain.
        struct LabelCase
        {
            std::string declared;
            std::string body;         // bytes after the declaration
            std::wstring expected;    // the body decoded
            std::wstring warningPart; // empty: no warning
        };

        // Labels are those of the browsers' table; anything else, and the
        // labels whose charsets can smuggle markup, fall back with a warning.
        TEST(DecodeHtmlToUtf8, FollowsTheBrowsersLabelTable)
        {
            const LabelCase cases[] = {
                {"utf-7", "+AGEAYgBj-", L"+AGEAYgBj-", L"\"utf-7\", which is not an encoding label browsers know"},
                {"utf-32", "a\xC3\xA9", L"a\u00E9", L"\"utf-32\", which is not an encoding label"},
                {"ucs-2le", "abc", L"abc", L"\"ucs-2le\", which is not an encoding label"},
                {"x-unknown-Error-label", "abc", L"abc", L"\"x-unknown-error-label\""}, // the prescan lower-cases it
                {std::string(50, 'x'), "abc", L"abc", L"(a label too long to show)"},
                {"iso-2022-kr", "\x1B$)Cabc", L"\uFFFD", L"\"iso-2022-kr\", which is never decoded"},
                {"hz-gb-2312", "~{<:Ky2;S{#,NpJ)l6HK!#~}", L"\uFFFD", L"which is never decoded"},
                {"utf-16le", "a\xC3\xA9", L"a\u00E9", L""},
                {"UTF-16BE", "abc", L"abc", L""},
                {"unicode-1-1-utf-8", "\xC3\xA9", L"\u00E9", L""},
                {"x-user-defined", "\x80", L"\u20AC", L""},
                {"iso-8859-1", "\x80\xE9", L"\u20AC\u00E9", L""},
                {"iso-8859-9", "\xFD", L"\u0131", L""},                 // windows-1254
                {" Shift_JIS ", "\x82\xA0", L"\u3042", L""},
                {"gb2312", "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587", L""}, // decoded as GBK
                {"gb2312", "\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587", L"\"gb2312\" but is valid UTF-8"},
                {"windows-1252", "caf\xC3\xA9", L"caf\u00E9", L"but is valid UTF-8"},
                {"windows-1252", "plain ASCII", L"plain ASCII", L""},
                {"iso-8859-8-i", "\xE0", L"\u05D0", L""},
                {"euc-kr", "\xB0\xA1", L"\uAC00", L""},
                {"big5", "\xA4\xA4", L"\u4E2D", L""},
            };
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.declared);
                const std::string prefix = "<meta charset=\"" + c.declared + "\">";
                const DecodedHtml decoded = DecodeHtmlToUtf8(prefix + c.body);
                const std::wstring text = FromUtf8(decoded.utf8);
                // A replacement case must be exactly one U+FFFD, with no copy of the declaration
                // in front.
                if (c.expected == L"\uFFFD")
                    EXPECT_EQ(text, L"\uFFFD");
                else
                    EXPECT_EQ(text, FromUtf8(prefix) + c.expected);
                if (c.warningPart.empty())
                    EXPECT_EQ(decoded.warning, L"");
                else
                    EXPECT_NE(decoded.warning.find(c.warningPart), std::wstring::npos) << ToUtf8(decoded.warning);
                // The mixed-case label must reach the warning lower-cased, so its upper-case
                // spelling never shows up in any warning.
                EXPECT_EQ(decoded.warning.find(L"Error"), std::wstring::npos);
            }
        }

        // EncodingOfLabel trims surrounding spaces, ignores letter case and maps aliases to the
        // canonical encoding name; anything outside the table, the empty label included, gives
        // nullopt.
        TEST(EncodingOfLabel, KnowsEveryLabelOfTheTableAndNothingElse)
        {
            EXPECT_EQ(EncodingOfLabel("latin1"), "windows-1252");
            EXPECT_EQ(EncodingOfLabel(" KOI8 "), "koi8-r");
            EXPECT_EQ(EncodingOfLabel("csiso2022kr"), "replacement");
            EXPECT_EQ(EncodingOfLabel("unicodefeff"), "utf-16le");
            EXPECT_EQ(EncodingOfLabel("x-mac-ukrainian"), "x-mac-cyrillic");
            for (const char* unknown : {"utf-7", "utf-32", "ucs-4", "latin-1", "", "utf 8"})
                EXPECT_EQ(EncodingOfLabel(unknown), std::nullopt) << unknown;
        }

        // After the BOM, a lone final byte cannot complete a UTF-16 code unit, so it becomes one
        // U+FFFD after the text decoded so far.
        TEST(DecodeHtmlBytes, OddLengthUtf16EndsInReplacementCharacter)
        {
            EXPECT_EQ(DecodeHtmlBytes(std::string("\xFF\xFEx\0y", 5)), L"x\uFFFD");
        }

        // UTF-8 goes to the parser in one pass: valid bytes as they are,
        // invalid ones repaired exactly as decoding to wide text and back
        // would repair them.
        TEST(DecodeHtmlToUtf8, Utf8InputIsRepairedInOnePassAsWideTextWouldBe)
        {
            // A fixed seed makes the 5000 random inputs the same on every run.
            std::mt19937 random(13);
            // Bytes weighted towards the ones that make and break sequences.
            const unsigned char alphabet[] = {'a', '<', ' ', 0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xC5, 0xDF, 0xE0,
                                              0xED, 0xEF, 0xBB, 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x90, 0x8F};
            for (int round = 0; round < 5000; ++round)
            {
                // Lengths run from 0 to 23, so the empty input and short, cut-off sequences both
                // occur.
                std::string bytes(random() % 24, '\0');
                for (char& b : bytes)
                    b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
                if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
                    continue; // a byte-order mark, which decoding drops
                // The reference repair is decoding to wide text and encoding back.
                // DecodeHtmlToUtf8 and ToValidUtf8 must both give exactly this result, and
                // IsValidUtf8 must be true only when the repair leaves the bytes unchanged.
                const std::string expected = ToUtf8(FromUtf8(bytes));
                EXPECT_EQ(DecodeHtmlToUtf8(bytes).utf8, expected) << testing::PrintToString(bytes);
                EXPECT_EQ(ToValidUtf8(std::string(bytes)), expected) << testing::PrintToString(bytes);
                EXPECT_EQ(IsValidUtf8(bytes), expected == bytes) << testing::PrintToString(bytes);
            }
            // An encoded U+FFFD is valid text, not a repair.
            EXPECT_TRUE(IsValidUtf8("a\xEF\xBF\xBD"));
            // With a BOM in front, only the BOM is dropped, and the U+FFFD bytes after it pass
            // through as they are.
            EXPECT_EQ(DecodeHtmlToUtf8("\xEF\xBB\xBF" "a\xEF\xBF\xBD").utf8, "a\xEF\xBF\xBD");
        }

        TEST(PrescanMetaCharset, LooksOnlyAtTheFirst1024Bytes)
        {
            const std::string padding(1100, ' ');
            // The 1100 spaces push the meta past the first 1024 bytes, so the prescan finds
            // nothing and returns empty.
            EXPECT_EQ(PrescanMetaCharset(padding + "<meta charset=windows-1250>"), "");
            // A meta written inside an attribute value is not a tag, so the later, real meta is
            // the one reported.
            EXPECT_EQ(PrescanMetaCharset("<p title='<meta charset=koi8-r>'><meta charset=windows-1250>"),
                      "windows-1250");
        }

        TEST(PrescanMetaCharset, ContentCharsetNeedsHttpEquiv)
        {
            // A charset in content counts only together with http-equiv, in either attribute
            // order, and quotes around the charset value are removed.
            EXPECT_EQ(PrescanMetaCharset("<meta content=\"text/html; charset=koi8-r\">"), "");
            EXPECT_EQ(PrescanMetaCharset("<meta content='text/html; charset=\"koi8-r\"' http-equiv=content-type>"),
                      "koi8-r");
        }
    }
}
