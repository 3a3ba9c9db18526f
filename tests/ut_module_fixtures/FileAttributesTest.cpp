#include "FileAttributes.h"
#include "ScratchDirectory.h"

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
    const fs::path target = directory / "target";
    fs::create_directories(target);
    const FileAttributeBits attributes = GetFileAttributeBits(target);

    ASSERT_TRUE(SetFileAttributeBits(target, attributes | kReadOnlyAttribute));
    EXPECT_NE(GetFileAttributeBits(target) & kReadOnlyAttribute, 0u);
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none);
#endif

    ASSERT_TRUE(SetFileAttributeBits(target, attributes & ~kReadOnlyAttribute));
    EXPECT_EQ(GetFileAttributeBits(target) & kReadOnlyAttribute, 0u);
    EXPECT_EQ(GetFileAttributeBits(target), attributes);
}
