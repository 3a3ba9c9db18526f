#pragma once
// Reads an IP document back into its sections and content records. Reading
// takes no lock: it sees the sections committed when it looks. Frames are
// self-delimiting, so a damaged frame is skipped and the sections after it
// are read; what was skipped is reported.

#include "common/Result.h"
#include "converter/FramedFile.h"
#include "converter/IpContentRecords.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <vector>

namespace HtmlToIp::detail
{
    struct IpDocument
    {
        FileHeader header;
        std::vector<Section> sections;
        std::uint64_t committedSize = 0; // bytes up to the end of the last complete frame
        std::uint64_t fileSize = 0;      // more than committedSize when the tail is torn or damaged
        std::uint64_t damagedBytes = 0;  // in damaged frames between intact ones
    };

    // Errors: the file's own when it cannot be read, Unsupported for a newer
    // version of the format (naming both versions), Malformed for a file that
    // is not an IP document. Throws only std::bad_alloc.
    Result<IpDocument> ReadIpDocument(const std::filesystem::path& path,
                                      platform::FileSystem& files = platform::SystemFileSystem());
}
