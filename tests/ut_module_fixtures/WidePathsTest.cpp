/*
 * Checks that PathFromWide and WidePathString turn wide names into paths and back unchanged. The
 * names include non-ASCII letters and a character outside the Basic Multilingual Plane. Files
 * created under those paths must carry the same names on disk.
 */
#include "ScratchDirectory.h"
#include "WidePaths.h"

#include <fstream>

namespace fs = std::filesystem;

namespace
{
    const std::wstring kNames[] = {
        L"plain_ascii.html",
        L"test_\u010Desk\u00E1_slo\u017Eka_\u011B\u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED",
        L"output_\u010De\u0161tina.ip",
        L"emoji_\U0001F600.txt",
    };
}

using WidePathsTest = ScratchDirectoryTest;

TEST_F(WidePathsTest, NonAsciiNamesRoundTripAndNameRealFiles)
{
    for (const std::wstring& name : kNames)
    {
        const fs::path path = directory / PathFromWide(name);
        EXPECT_EQ(WidePathString(path.filename()), name);
        // The full path is the directory, the platform's preferred separator and the name, with
        // nothing re-encoded.
        EXPECT_EQ(WidePathString(path), WidePathString(directory) + WidePathString(fs::path("/").make_preferred()) + name);

        std::ofstream(path) << "x";
        EXPECT_TRUE(fs::exists(PathFromWide(WidePathString(path))));
        // The name on disk is the one given, not a lossy stand-in for it.
        bool found = false;
        for (const auto& entry : fs::directory_iterator(directory))
        {
            // Every entry is compared, so a name stored under another encoding would not be found.
            found = found || WidePathString(entry.path().filename()) == name;
        }
        EXPECT_TRUE(found);
    }
}

#if !defined(_WIN32)
TEST(WidePathsNativeTest, NamesAreStoredAsUtf8)
{
    // U+010D is C4 8D and U+1F600 is F0 9F 98 80 in UTF-8.
    EXPECT_EQ(PathFromWide(L"\u010D").native(), "\xC4\x8D");
    EXPECT_EQ(PathFromWide(L"\U0001F600").native(), "\xF0\x9F\x98\x80");
}
#endif
