/*
 * Checks the fixture helpers, each in a scratch directory of its own: the paths of the two state
 * files derived from an IP file, the removal of the four files one conversion leaves, and the
 * writing of wide text to a file in text or binary mode.
 */
#include "ScratchDirectory.h"
#include "TestFixtures.h"

#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
    // Binary read, so the bytes are compared as they are on disk, line ends included.
    std::string ReadBytes(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    void Touch(const fs::path& path)
    {
        std::ofstream(path) << "x";
    }

#if defined(_WIN32)
    // What a text-mode stream writes for one line feed on each platform.
    const std::string kLineEnd = "\r\n";
#else
    const std::string kLineEnd = "\n";
#endif
}

// Only the last extension gives way: "dir/a.b.ip" keeps "a.b" and gets ".+BA_P" or ".+BH", and a
// name without an extension just gains the suffix.
TEST(StateFilePathTest, ReplacesOnlyTheLastExtension)
{
    struct Case
    {
        const char* ipPath;
        const char* binaryPath;
        const char* headerPath;
    };
    const Case cases[] = {
        {"dir/test.ip", "dir/test.+BA_P", "dir/test.+BH"},
        {"dir/a.b.ip", "dir/a.b.+BA_P", "dir/a.b.+BH"},
        {"dir/noextension", "dir/noextension.+BA_P", "dir/noextension.+BH"},
        // A name that starts with its only dot has no extension.
        {"dir/.ip", "dir/.ip.+BA_P", "dir/.ip.+BH"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BinaryStatePath(c.ipPath), fs::path(c.binaryPath)) << c.ipPath;
        EXPECT_EQ(HeaderStatePath(c.ipPath), fs::path(c.headerPath)) << c.ipPath;
    }
}

using RemoveConversionFilesTest = ScratchDirectoryTest;

TEST_F(RemoveConversionFilesTest, RemovesTheFourFilesAndNothingElse)
{
    const fs::path html = directory / "x.html";
    const fs::path ip = directory / "x.ip";
    // The name a state file of x.ip would have if the .ip were kept; it must survive the removal.
    const fs::path lookalike = directory / "x.ip.+BA_P";
    for (const fs::path& path : {html, ip, directory / "x.+BA_P", directory / "x.+BH", lookalike})
    {
        Touch(path);
    }

    RemoveConversionFiles(html, ip);

    EXPECT_FALSE(fs::exists(html));
    EXPECT_FALSE(fs::exists(ip));
    EXPECT_FALSE(fs::exists(directory / "x.+BA_P"));
    EXPECT_FALSE(fs::exists(directory / "x.+BH"));
    EXPECT_TRUE(fs::exists(lookalike));
}

TEST_F(RemoveConversionFilesTest, MissingFilesAreNoError)
{
    EXPECT_NO_THROW(RemoveConversionFiles(directory / "none.html", directory / "none.ip"));
}

TEST_F(RemoveConversionFilesTest, AFailedRemovalThrowsAndStopsTheRemovals)
{
    // A non-empty directory in place of the HTML file cannot be removed as one file.
    const fs::path html = directory / "blocked.html";
    fs::create_directories(html / "child");
    const fs::path ip = directory / "blocked.ip";
    Touch(ip);

    EXPECT_THROW(RemoveConversionFiles(html, ip), fs::filesystem_error);
    // The IP file is still there, so the failure stopped the removals before they reached it.
    EXPECT_TRUE(fs::exists(ip));
}

using WriteTestFileTest = ScratchDirectoryTest;

TEST_F(WriteTestFileTest, TextModeWritesLineFeedsAsThePlatformLineEnd)
{
    const fs::path path = directory / "text.txt";
    WriteTestFile(path, L"a\nb");
    EXPECT_EQ(ReadBytes(path), "a" + kLineEnd + "b");
}

TEST_F(WriteTestFileTest, BinaryModeWritesTheCharactersUnchanged)
{
    const fs::path path = directory / "binary.txt";
    // Binary mode writes the line feed as one byte on every platform.
    WriteTestFileBinary(path, L"a\nb");
    EXPECT_EQ(ReadBytes(path), std::string("a\nb"));
}

TEST_F(WriteTestFileTest, ReplacesTheWholeContentOfAnExistingFile)
{
    const fs::path path = directory / "replaced.txt";
    WriteTestFile(path, L"a much longer first content");
    // The shorter second write shows that the file is truncated, not overwritten in place.
    WriteTestFile(path, L"short");
    EXPECT_EQ(ReadBytes(path), "short");
}

TEST_F(WriteTestFileTest, AMissingDirectoryCreatesNothingAndReportsNothing)
{
    const fs::path path = directory / "missing" / "file.txt";
    EXPECT_NO_THROW(WriteTestFile(path, L"content"));
    EXPECT_NO_THROW(WriteTestFileBinary(path, L"content"));
    // No directory appears along the way, and the failure to open the file is not raised.
    EXPECT_FALSE(fs::exists(directory / "missing"));
}

TEST_F(WriteTestFileTest, CharactersTheClassicLocaleCannotNarrowAreNotReported)
{
    // Czech letters, Greek letters and an emoji; what reaches the disk for
    // them is the platform's, but the file exists and nothing is thrown.
    const std::wstring contents[] = {L"\u010Cesk\u00FD text", L"Math: \u03B1 \u2211", L"Emoji: \U0001F600"};
    for (const std::wstring& content : contents)
    {
        const fs::path textPath = directory / "text.html";
        const fs::path binaryPath = directory / "binary.html";
        EXPECT_NO_THROW(WriteTestFile(textPath, content));
        EXPECT_NO_THROW(WriteTestFileBinary(binaryPath, content));
        EXPECT_TRUE(fs::exists(textPath));
        EXPECT_TRUE(fs::exists(binaryPath));
    }
}
