// CssParser::LoadFromFile: encodings, unreadable paths, adding to rules.

#include <HtmlToIp/CssParser.h>

#include "common/Unicode.h"
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using HtmlToIp::CssParser;
namespace fs = std::filesystem;

namespace
{
    class CssFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            directory_ = fs::temp_directory_path() / (std::string("css_file_test_") + info->name());
            fs::remove_all(directory_);
            fs::create_directories(directory_);
        }
        void TearDown() override { fs::remove_all(directory_); }

        // A wide path under the scratch directory, as the library takes paths.
        std::wstring PathOf(std::wstring_view name) const
        {
            return HtmlToIp::detail::platform::WideFromPath(directory_) + L"/" + std::wstring(name);
        }

        std::wstring Write(std::wstring_view name, std::string_view bytes) const
        {
            const std::wstring path = PathOf(name);
            std::ofstream out(HtmlToIp::detail::platform::PathFromWide(path), std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return path;
        }

        fs::path directory_;
    };

    TEST_F(CssFileTest, ReadsEveryEncodingItKnows)
    {
        const std::wstring sheet = L".caf\u00e9 { content: \"\u20ac\U0001F600\"; width: 5px }";
        const std::string utf8 = HtmlToIp::detail::ToUtf8(sheet);
        const std::string utf16le = HtmlToIp::detail::ToUtf16Le(sheet);
        std::string utf16be = utf16le;
        for (std::size_t i = 0; i + 1 < utf16be.size(); i += 2)
            std::swap(utf16be[i], utf16be[i + 1]);

        struct Case { const char* name; std::string bytes; };
        const Case cases[] = {
            {"utf8", utf8},
            {"utf8-bom", "\xEF\xBB\xBF" + utf8},
            {"utf16le-bom", "\xFF\xFE" + utf16le},
            {"utf16be-bom", "\xFE\xFF" + utf16be},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            CssParser parser;
            ASSERT_TRUE(parser.LoadFromFile(Write(HtmlToIp::detail::FromUtf8(c.name) + L".css", c.bytes)));
            EXPECT_EQ(parser.GetValue(L".caf\u00e9", L"content"), L"\"\u20ac\U0001F600\"");
            EXPECT_EQ(parser.GetWidth(L".caf\u00e9"), 5.0);
        }
    }

    TEST_F(CssFileTest, LineEndsOfEveryPlatform)
    {
        for (const char* newline : {"\n", "\r\n", "\r"})
        {
            const std::string sheet = std::string(".a {") + newline + "  color: red;" + newline + "}" + newline +
                                      ".b" + newline + "{ width:" + newline + "75px }";
            CssParser parser;
            ASSERT_TRUE(parser.LoadFromFile(Write(L"lines.css", sheet)));
            EXPECT_EQ(parser.GetValue(L".a", L"color"), L"red");
            EXPECT_EQ(parser.GetValue(L".b", L"width"), L"75px");
        }
    }

    TEST_F(CssFileTest, NonAsciiFileName)
    {
        CssParser parser;
        EXPECT_TRUE(parser.LoadFromFile(Write(L"st\u00fdl\u016f.css", ".a { color: red }")));
        EXPECT_EQ(parser.GetValue(L".a", L"color"), L"red");
    }

    TEST_F(CssFileTest, UnreadablePathsGiveFalseAndKeepRules)
    {
        const std::wstring regularFile = Write(L"plain.css", ".a { color: red }");
        CssParser parser;
        ASSERT_TRUE(parser.LoadFromFile(regularFile));
        const std::wstring unreadable[] = {
            L"",
            PathOf(L"missing.css"),
            PathOf(L""),                    // the directory itself
            regularFile + L"/inside.css",   // below a regular file
            L"C:\\nonexistent\\path\\file.css",
            L"Z:\\Invalid<>Path",
        };
        for (const std::wstring& path : unreadable)
            EXPECT_FALSE(parser.LoadFromFile(path)) << HtmlToIp::detail::ToUtf8(path);
        EXPECT_EQ(parser.GetValue(L".a", L"color"), L"red");

        CssParser fresh;
        EXPECT_FALSE(fresh.LoadFromFile(PathOf(L"missing.css")));
        EXPECT_EQ(fresh.GetValue(L".test", L"color"), L"");
        EXPECT_TRUE(fresh.rules.empty());
    }

    TEST_F(CssFileTest, EmptyAndBrokenFilesStillLoad)
    {
        CssParser parser;
        EXPECT_TRUE(parser.LoadFromFile(Write(L"empty.css", "")));
        EXPECT_TRUE(parser.rules.empty());
        EXPECT_TRUE(parser.LoadFromFile(Write(L"broken.css", "\xFF\xC0 { } } .a { color: red width: 100px }\n"
                                                                ".valid { font-size: 14px; }")));
        EXPECT_EQ(parser.GetValue(L".valid", L"font-size"), L"14px");
    }

    TEST_F(CssFileTest, LaterFileOverridesPropertyByProperty)
    {
        CssParser parser;
        ASSERT_TRUE(parser.LoadFromFile(Write(L"base.css", ".a { color: red; width: 1px } p { margin: 0 }")));
        ASSERT_TRUE(parser.LoadFromFile(Write(L"user.css", ".a { color: blue }")));
        EXPECT_EQ(parser.GetValue(L".a", L"color"), L"blue");
        EXPECT_EQ(parser.GetValue(L".a", L"width"), L"1px");
        EXPECT_EQ(parser.GetValue(L"p", L"margin"), L"0");
    }
}
