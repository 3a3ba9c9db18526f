/*
 * Checks the attribute bits read and written through GetFileAttributeBits and
 * SetFileAttributeBits, each test in its own scratch directory. A missing path reads as
 * kInvalidFileAttributes and cannot be set, and a directory reads with the directory bit and
 * without read-only. The read-only bit is set and cleared again for both a file and a
 * subdirectory; off Windows it also shows as a missing owner write permission.
 */
#include "FileAttributes.h"
#include "ScratchDirectory.h"
#include "Wine.h"

#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

using FileAttributesTest = ScratchDirectoryTest;

TEST_F(FileAttributesTest, AMissingPathGivesTheFailureValue)
{
    EXPECT_EQ(GetFileAttributeBits(directory / "missing"), kInvalidFileAttributes);
    EXPECT_FALSE(SetFileAttributeBits(directory / "missing", kReadOnlyAttribute));
}

TEST_F(FileAttributesTest, ADirectoryCarriesTheDirectoryBit)
{
    const FileAttributeBits attributes = GetFileAttributeBits(directory);
    ASSERT_NE(attributes, kInvalidFileAttributes);
    EXPECT_NE(attributes & kDirectoryAttribute, 0u);
    EXPECT_EQ(attributes & kReadOnlyAttribute, 0u);
}

TEST_F(FileAttributesTest, TheReadOnlyBitIsSetAndClearedAgain)
{
    const fs::path file = directory / "file.txt";
    const fs::path subdirectory = directory / "subdirectory";
    std::ofstream(file) << "x";
    fs::create_directories(subdirectory);
    for (const fs::path& target : {file, subdirectory})
    {
        SCOPED_TRACE(target.filename().string());
        if (target == subdirectory && RunningUnderWine())
        {
            std::cout << "Wine keeps no read-only attribute on a directory (Windows does): not checked here\n";
            continue;
        }
        // Taken before the change, so clearing read-only must give back exactly these bits.
        const FileAttributeBits attributes = GetFileAttributeBits(target);

        // The OR keeps every other bit as it was.
        ASSERT_TRUE(SetFileAttributeBits(target, attributes | kReadOnlyAttribute));
        EXPECT_NE(GetFileAttributeBits(target) & kReadOnlyAttribute, 0u);
#if !defined(_WIN32)
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none);
#endif

        ASSERT_TRUE(SetFileAttributeBits(target, attributes & ~kReadOnlyAttribute));
        EXPECT_EQ(GetFileAttributeBits(target) & kReadOnlyAttribute, 0u);
        EXPECT_EQ(GetFileAttributeBits(target), attributes);
    }
}
