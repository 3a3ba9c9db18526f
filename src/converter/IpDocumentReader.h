#pragma once
// Reads an IP document back into its sections and content records. Reading
// takes no lock: it sees the sections committed when it looks, and stops at
// an incomplete or damaged tail, which it reports.

#include "converter/FramedFile.h"
#include "converter/IpContentRecords.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    struct IpDocument
    {
        FileHeader header;
        std::vector<Section> sections;
        std::uint64_t committedSize = 0; // bytes up to the end of the last complete frame
        std::uint64_t fileSize = 0;      // more than committedSize when the tail is torn or damaged
    };

    enum class ReadFailure
    {
        None,
        CannotOpen,
        NotAnIpDocument,
        NewerVersion,
        OutOfMemory,
    };

    // nullopt with error (and failure, when given) set when the file cannot
    // be read or is not an IP document.
    std::optional<IpDocument> ReadIpDocument(const std::filesystem::path& path, std::wstring& error,
                                             ReadFailure* failure = nullptr);
}
