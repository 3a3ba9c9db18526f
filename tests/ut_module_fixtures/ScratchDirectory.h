/*
 * Gives each test a fresh directory named after its suite and test, emptied first in case an
 * earlier run left it behind.
 */
#pragma once
// A directory of its own below the temporary directory, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory = std::filesystem::temp_directory_path() /
                    (std::string("ut_module_fixtures_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
    }

    void TearDown() override
    {
        std::error_code ignored;
        // Write permission is added back first, so files a test left read-only can still be
        // removed; errors are ignored.
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(directory, ignored);
    }

    std::filesystem::path directory;
};
