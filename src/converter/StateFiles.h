#pragma once
// The two state files beside an IP document (docs/ip-format.md):
//  - the binary state file (extension ".+BA_P"): a framed log with one entry
//    per change of the document since it was last emptied, each convert
//    entry carrying the section it added, so that lost sections can be
//    restored from it; each entry names the document it belongs to;
//  - the header state file (extension ".+BH"): UTF-16LE key=value text with
//    the format identifier, the document GUID and name, a summary of both
//    files and how far the incremental check has verified them, sealed by a
//    CRC so that a damaged header is recognised and rebuilt.

#include "converter/FramedFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // The format identifier GUID every header state file carries.
    inline constexpr std::wstring_view kFormatGuid = L"CEA263E6-A94D-4F2B-8C1D-3E5A7B9D0F64";
    inline constexpr std::wstring_view kFormatName = L"IP-DOCUMENT-STATE";

    std::filesystem::path BinaryStatePath(const std::filesystem::path& ipPath);
    std::filesystem::path HeaderStatePath(const std::filesystem::path& ipPath);

    struct HeaderState
    {
        Guid documentGuid{};
        std::uint16_t major = kFormatMajor;
        std::uint16_t minor = kFormatMinor;
        std::uint64_t ipSize = 0;
        std::uint32_t sectionCount = 0;
        std::uint32_t ipLastFrameCrc = 0;
        std::uint64_t logSize = 0;
        std::uint64_t logEntryCount = 0;
        std::uint32_t logLastFrameCrc = 0;
        // The file name of the document these state files belong to; empty
        // when unknown (a header of version 1).
        std::wstring documentName;
        // Where the incremental check of each file goes on: the offset of
        // the next frame it verifies (the first frame when unknown).
        std::uint64_t ipCheckedTo = kFileHeaderSize;
        std::uint64_t logCheckedTo = kFileHeaderSize;
        // How much of the document is known to be on the device: the frames
        // after this offset were written without a flush since, so a power
        // loss may have lost or zeroed any of them. A header without the
        // line comes from a writer that flushed the document on every
        // append: all of it (ipSize).
        std::uint64_t ipFlushedTo = kFileHeaderSize;
    };

    // The UTF-16LE bytes of the header state file (with a byte-order mark).
    std::string EncodeHeaderState(const HeaderState& state);
    // nullopt for anything that is not a complete, intact header. A header of
    // a later major version gives a state with only major and minor set: the
    // caller checks the version before it uses anything else.
    std::optional<HeaderState> DecodeHeaderState(std::string_view bytes);

    enum class LogOperation : std::uint8_t
    {
        Convert = 1,   // a section was appended; the entry holds its payload
        Reset = 2,     // the document was replaced by an empty one
        Recovered = 3, // the log was brought in line with the document after damage
    };

    struct LogEntry
    {
        std::uint64_t sequence = 0;
        LogOperation operation = LogOperation::Convert;
        std::int64_t unixSeconds = 0;
        std::uint32_t sectionNumber = 0;   // the section added, or the last one present
        std::uint64_t ipSizeBefore = 0;
        std::uint64_t ipSizeAfter = 0;
        std::uint32_t sectionFrameCrc = 0; // CRC of the section frame in the document
        std::wstring source;               // the HTML file converted
        std::string sectionPayload;        // Convert only: the section frame's payload
        std::wstring documentName;         // the file name of the document (empty in version 1)
    };

    constexpr std::uint16_t kLogFrameKind = 2;
    // Room a rebuilt log keeps so that it is never smaller than the log it
    // replaced (conversions never shrink the binary state file); skipped.
    constexpr std::uint16_t kLogPaddingFrameKind = 3;

    std::string EncodeLogEntry(const LogEntry& entry);
    std::optional<LogEntry> DecodeLogEntry(std::string_view payload);
}
