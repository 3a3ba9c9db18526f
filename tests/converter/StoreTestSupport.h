#pragma once
// Helpers for tests that drive the document store directly.

#include "common/Unicode.h"
#include "converter/IpDocumentReader.h"
#include "converter/IpDocumentStore.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace store_test
{
    using namespace HtmlToIp;
    using namespace HtmlToIp::detail;

    inline Section TextSection(const std::wstring& text)
    {
        Section section;
        ParagraphRecord paragraph;
        paragraph.paragraph.text = text;
        section.records.push_back(paragraph);
        return section;
    }

    // Opens the store with the real file system.
    inline Result<std::unique_ptr<IpDocumentStore>> OpenStore(
        const std::filesystem::path& ip, StoreWarnings& warnings,
        std::chrono::milliseconds lockTimeout = IpDocumentStore::kDefaultLockTimeout)
    {
        return IpDocumentStore::Open(platform::SystemFileSystem(), ip, warnings, lockTimeout);
    }

    // Appends one section holding text; the store's warnings go to warnings.
    inline bool Append(const std::filesystem::path& ip, const std::wstring& text,
                       std::vector<std::wstring>* warnings = nullptr,
                       platform::FileSystem& files = platform::SystemFileSystem())
    {
        StoreWarnings seen;
        auto store = IpDocumentStore::Open(files, ip, seen);
        Section section = TextSection(text);
        const bool ok = store && (*store)->AppendSection(section, L"test.html", seen);
        if (warnings)
            *warnings = seen;
        return ok;
    }

    // The first paragraph of every section, in order.
    inline std::vector<std::wstring> SectionTexts(const std::filesystem::path& ip)
    {
        auto document = ReadIpDocument(ip);
        EXPECT_TRUE(document) << ToUtf8(document ? std::wstring() : ErrorText(document.error()));
        std::vector<std::wstring> texts;
        if (!document)
            return texts;
        for (std::size_t i = 0; i < document->sections.size(); ++i)
        {
            const Section& section = document->sections[i];
            EXPECT_EQ(section.number, i + 1);
            EXPECT_EQ(section.start.name, SectionName(static_cast<std::uint32_t>(i + 1)));
            if (section.records.empty())
                texts.push_back(L"<empty>");
            else
                texts.push_back(std::get<ParagraphRecord>(section.records[0]).paragraph.text);
        }
        return texts;
    }

    inline std::string ReadAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Every file of a directory by name, with its bytes: what a test compares
    // to show that nothing was written.
    inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& directory)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            files[entry.path().filename().string()] = ReadAll(entry.path());
        return files;
    }

    // Opening a consistent document reports nothing and changes nothing.
    inline void ExpectConsistent(const std::filesystem::path& ip)
    {
        const std::string before = ReadAll(BinaryStatePath(ip));
        StoreWarnings warnings;
        auto store = OpenStore(ip, warnings);
        ASSERT_TRUE(store);
        EXPECT_TRUE(warnings.empty()) << std::string(warnings[0].begin(), warnings[0].end());
        EXPECT_EQ(ReadAll(BinaryStatePath(ip)), before);
    }
}
