#pragma once
// The framing shared by IP documents and binary state files: a fixed file
// header naming the file kind, format version and document GUID, then frames
//
//   u32 "IPFR" | u16 kind | u16 flags | u64 payload length | payload |
//   u64 payload length | u32 CRC-32 of everything before it | u32 "IPFE"
//
// A frame is committed once it is wholly on disk with a matching CRC. The
// trailer repeats the length so that the last frame can be found from the
// end of the file without reading what precedes it.

#include "platform/FileSystem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    using Guid = std::array<std::uint8_t, 16>;

    constexpr std::size_t kFileHeaderSize = 48;
    constexpr std::size_t kFrameHeaderSize = 16;
    constexpr std::size_t kFrameTrailerSize = 16;
    constexpr std::size_t kFrameOverhead = kFrameHeaderSize + kFrameTrailerSize;

    // The two kinds of framed file; their 8-byte magics differ.
    enum class FramedFileKind
    {
        IpDocument,
        StateLog,
    };

    // Version 2.0 keeps each width's unit; version 1.0 files are still read
    // (and upgraded when written to).
    constexpr std::uint16_t kFormatMajor = 2;
    constexpr std::uint16_t kFormatMinor = 0;

    // "2.0": how versions are named in files and messages.
    std::wstring VersionText(std::uint16_t major, std::uint16_t minor);

    struct FileHeader
    {
        FramedFileKind kind = FramedFileKind::IpDocument;
        std::uint16_t major = kFormatMajor;
        std::uint16_t minor = kFormatMinor;
        Guid documentGuid{};
        std::int64_t createdUnixSeconds = 0;
    };

    enum class HeaderCheck
    {
        Valid,
        Foreign,      // not this kind of file at all (or its header is damaged)
        NewerVersion, // a later major version this code cannot write (major and minor are set)
    };

    std::string EncodeFileHeader(const FileHeader& header);
    HeaderCheck DecodeFileHeader(std::string_view bytes, FramedFileKind expected, FileHeader& header);

    // The text of an error for a file of a later major version, naming both
    // versions: "<what> was written by version 3.0 of the IP format; this
    // library reads versions up to 2.0 and leaves it unchanged".
    std::wstring NewerVersionMessage(const std::wstring& what, std::uint16_t major, std::uint16_t minor);

    std::string EncodeFrame(std::uint16_t kind, std::string_view payload);

    struct Frame
    {
        std::uint64_t offset = 0; // of the frame's first byte
        std::uint64_t end = 0;    // one past its last byte
        std::uint16_t kind = 0;
        std::uint32_t crc = 0;
        std::string payload;
    };

    // The complete, CRC-valid frame at offset, or nullopt (torn, damaged or
    // past the end). Reads only that frame. An Error only when the file could
    // not be read: that says nothing about the frame, so it must never be
    // taken for a torn one.
    Result<std::optional<Frame>> ReadFrameAt(const platform::OpenFile& file, std::uint64_t offset,
                                             std::uint64_t fileSize);

    // Checks frame after frame of one file as ReadFrameAt would, reading the
    // file in pieces of up to kWindow bytes instead of each frame's parts on
    // their own: a run of many small frames costs a few reads, not three
    // each. readAhead is how far the caller means to go from where it starts
    // (a piece reads no further unless a frame needs it).
    class FrameChecker
    {
    public:
        static constexpr std::size_t kWindow = 256 * 1024;

        FrameChecker(const platform::OpenFile& file, std::uint64_t fileSize, std::uint64_t readAhead)
            : file_(file), fileSize_(fileSize), readAhead_(readAhead)
        {
        }

        // The end of the complete, CRC-valid frame at offset, or nullopt.
        // Errors as for ReadFrameAt.
        Result<std::optional<std::uint64_t>> IntactFrameEnd(std::uint64_t offset);

    private:
        Result<void> Fill(std::uint64_t offset, std::uint64_t frameSize);
        Result<std::optional<std::uint64_t>> CheckInPieces(std::uint64_t offset, std::uint64_t size);
        std::string_view Window() const { return {window_.get(), windowSize_}; }

        const platform::OpenFile& file_;
        std::uint64_t fileSize_;
        std::uint64_t readAhead_;
        // The piece read last: windowSize_ bytes of the file from
        // windowStart_ on, in a buffer of kWindow bytes that is never
        // zero-filled (the reads overwrite it).
        std::unique_ptr<char[]> window_;
        std::size_t windowSize_ = 0;
        std::uint64_t windowStart_ = 0;
    };

    // The first complete, CRC-valid frame that starts at or after from: how a
    // reader resynchronises after a damaged frame. Scans for the frame marker
    // in bounded pieces; nullopt when no valid frame follows.
    Result<std::optional<Frame>> FindFrameFrom(const platform::OpenFile& file, std::uint64_t from,
                                               std::uint64_t fileSize);

    // Whether the bytes from offset to fileSize can only be the start of a
    // frame whose write was cut short (a torn write), rather than a complete
    // frame that was damaged afterwards: too short for a frame header, or a
    // frame header that announces more bytes than the file holds.
    Result<bool> IsIncompleteFrame(const platform::OpenFile& file, std::uint64_t offset, std::uint64_t fileSize);

    // The complete, CRC-valid frame that ends exactly at end, found through
    // its trailer; nullopt when there is none. Errors as for ReadFrameAt.
    Result<std::optional<Frame>> ReadFrameEndingAt(const platform::OpenFile& file, std::uint64_t end);

    // The first size bytes of file (fewer when it is shorter).
    Result<std::string> ReadHead(const platform::OpenFile& file, std::size_t size);

    Guid NewGuid();
    std::wstring FormatGuid(const Guid& guid);
    std::optional<Guid> ParseGuid(std::wstring_view text);
}
