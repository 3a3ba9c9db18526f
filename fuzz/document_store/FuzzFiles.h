#pragma once
// Scratch files for the document fuzzers: one directory per process under
// the temporary directory, emptied before each input.

#include "common/Unicode.h"
#include "converter/IpDocumentStore.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace fuzz_files
{
    // Removed again when the process ends normally.
    struct ScratchDirectory
    {
        std::filesystem::path path;
        ScratchDirectory()
            : path(std::filesystem::temp_directory_path() / ("htmltoip-fuzz-" + std::to_string(::getpid())))
        {
            std::filesystem::create_directories(path);
        }
        ~ScratchDirectory()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };

    inline const std::filesystem::path& Directory()
    {
        static const ScratchDirectory dir;
        return dir.path;
    }

    // An empty scratch directory for this input.
    inline void Clear()
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Directory(), ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

    inline void Write(const std::filesystem::path& path, std::string_view bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    inline std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every file of the scratch directory by name, with its bytes.
    inline std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Directory()))
            files[entry.path().filename().string()] = Read(entry.path());
        return files;
    }

    // Splits input into pieces, each prefixed by one length byte.
    template <typename Take>
    void Pieces(std::string_view input, const Take& take)
    {
        while (!input.empty())
        {
            const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
            take(input.substr(1, length));
            input.remove_prefix(1 + length);
        }
    }
}
