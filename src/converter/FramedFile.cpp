/*
 * Writes and reads the framed files that hold IP documents and logs: a fixed header carrying the
 * magic, format version, GUID and creation time, followed by frames. Each frame wraps a payload
 * between a header (magic, kind, reserved, length) and a trailer (length again, CRC, end marker),
 * so it can be checked from either end. ReadFrameAt reads and verifies one frame at a known
 * offset, FindFrameFrom scans for the next sound one, and ReadFrameEndingAt walks back from an end
 * offset. FrameChecker verifies frames through one reused window buffer, reading large frames in
 * pieces. Damaged content gives an empty optional; only I/O failures give errors.
 */
#include "converter/FramedFile.h"

#include "converter/ByteCodec.h"
#include "converter/Crc32.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <random>

namespace HtmlToIp::detail
{
    namespace
    {
        constexpr std::uint32_t kFrameMagic = 0x52465049; // "IPFR"
        constexpr std::uint32_t kFrameEndMagic = 0x45465049; // "IPFE"
        // The ASCII name, a NUL, CR LF: the line ends catch text-mode transfers.
        constexpr std::string_view kDocumentMagic{"IPDOC\0\r\n", 8};
        constexpr std::string_view kLogMagic{"IPLOG\0\r\n", 8};

        std::string_view MagicOf(FramedFileKind kind)
        {
            // Any kind other than IpDocument takes the log magic.
            return kind == FramedFileKind::IpDocument ? kDocumentMagic : kLogMagic;
        }
    }

    std::wstring VersionText(std::uint16_t major, std::uint16_t minor)
    {
        // For example, major 2 and minor 5 give L"2.5".
        return std::to_wstring(major) + L"." + std::to_wstring(minor);
    }

    std::wstring NewerVersionMessage(const std::wstring& what, std::uint16_t major, std::uint16_t minor)
    {
        return what + L" was written by version " + VersionText(major, minor) +
               L" of the IP format; this library reads versions up to " + VersionText(kFormatMajor, kFormatMinor) +
               L" and leaves it unchanged";
    }

    std::string EncodeFileHeader(const FileHeader& header)
    {
        // Magic 8, versions 4, header size 4, GUID 16, time 8, reserved 4 and CRC 4 make 48 bytes;
        // DecodeFileHeader checks the CRC over the first kFileHeaderSize - 4 bytes, so that
        // constant and this layout must agree.
        ByteWriter w;
        w.Raw(MagicOf(header.kind));
        w.U16(header.major);
        w.U16(header.minor);
        w.U32(static_cast<std::uint32_t>(kFileHeaderSize));
        w.Raw(std::string_view(reinterpret_cast<const char*>(header.documentGuid.data()), 16));
        w.U64(static_cast<std::uint64_t>(header.createdUnixSeconds));
        w.U32(0); // reserved
        // The CRC covers every byte written before it, the magic included.
        w.U32(Crc32(w.bytes));
        return std::move(w.bytes);
    }

    HeaderCheck DecodeFileHeader(std::string_view bytes, FramedFileKind expected, FileHeader& header)
    {
        // Wrong magic or too few bytes reads as a file of another kind, not as damage.
        if (bytes.size() < kFileHeaderSize || bytes.substr(0, 8) != MagicOf(expected))
            return HeaderCheck::Foreign;
        ByteReader r(bytes.substr(0, kFileHeaderSize));
        r.Raw(8);
        // kind, versions and time are set even on failure; a NewerVersion result leaves major and
        // minor filled in for NewerVersionMessage.
        header.kind = expected;
        header.major = r.U16();
        header.minor = r.U16();
        const std::uint32_t headerSize = r.U32();
        const std::string_view guid = r.Raw(16);
        header.createdUnixSeconds = static_cast<std::int64_t>(r.U64());
        r.U32();
        const std::uint32_t crc = r.U32();
        // The CRC is checked before any field is trusted, so a corrupt version number is reported
        // as Foreign rather than NewerVersion.
        if (!r.ok() || crc != Crc32(bytes.substr(0, kFileHeaderSize - 4)))
            return HeaderCheck::Foreign;
        // A later minor version keeps this layout; a later major may not.
        if (header.major > kFormatMajor)
            return HeaderCheck::NewerVersion;
        // The header size is checked only after the version test, so a newer major with a
        // different header size still reports NewerVersion.
        if (header.major == 0 || headerSize != kFileHeaderSize)
            return HeaderCheck::Foreign;
        // The GUID is copied only once the header is Valid.
        std::copy(guid.begin(), guid.end(), reinterpret_cast<char*>(header.documentGuid.data()));
        return HeaderCheck::Valid;
    }

    std::string EncodeFrame(std::uint16_t kind, std::string_view payload)
    {
        // The layout is magic u32, kind u16, reserved u16 and length u64 before the payload, then
        // length u64, CRC u32 and end marker u32 after it: 32 bytes around the payload, so a
        // 100-byte payload makes a 132-byte frame.
        ByteWriter w;
        w.bytes.reserve(payload.size() + kFrameOverhead);
        w.U32(kFrameMagic);
        w.U16(kind);
        w.U16(0);
        w.U64(payload.size());
        w.Raw(payload);
        w.U64(payload.size());
        // The CRC covers everything from the magic through the repeated length, which is exactly
        // what ReadFrameAt and CheckFrameBytes recompute.
        w.U32(Crc32(w.bytes));
        w.U32(kFrameEndMagic);
        return std::move(w.bytes);
    }

    Result<std::string> ReadHead(const platform::OpenFile& file, std::size_t size)
    {
        // A file shorter than size gives a shorter string; that is not an error.
        std::string bytes(size, '\0');
        const Result<std::size_t> got = file.ReadAt(0, bytes);
        if (!got)
            return got.error();
        bytes.resize(*got);
        return bytes;
    }

    Result<std::optional<Frame>> ReadFrameAt(const platform::OpenFile& file, std::uint64_t offset,
                                             std::uint64_t fileSize)
    {
        const std::optional<Frame> none;
        // Written as a subtraction so that offset plus overhead cannot overflow.
        if (offset > fileSize || fileSize - offset < kFrameOverhead)
            return none;
        std::string head(kFrameHeaderSize, '\0');
        const Result<std::size_t> gotHead = file.ReadAt(offset, head);
        if (!gotHead)
            return gotHead.error();
        // A short read means the file ends inside the header, which counts as no frame.
        if (*gotHead != head.size())
            return none;
        ByteReader r(head);
        if (r.U32() != kFrameMagic)
            return none;
        Frame frame;
        frame.offset = offset;
        frame.kind = r.U16();
        r.U16();
        const std::uint64_t length = r.U64();
        // Bounds the length by the bytes left after this frame's overhead, so offset +
        // kFrameHeaderSize + length below stays inside the file.
        if (length > fileSize - offset - kFrameOverhead)
            return none;
        // The trailer first: a damaged length is rejected without reading
        // (or allocating) the payload it claims.
        char trailer[kFrameTrailerSize];
        const Result<std::size_t> gotTrailer = file.ReadAt(offset + kFrameHeaderSize + length, trailer);
        if (!gotTrailer)
            return gotTrailer.error();
        if (*gotTrailer != sizeof trailer)
            return none;
        ByteReader tr(std::string_view(trailer, sizeof trailer));
        const std::uint64_t trailerLength = tr.U64();
        tr.U32(); // the CRC, checked below
        if (trailerLength != length || tr.U32() != kFrameEndMagic)
            return none;
        // Payload and trailer are read in one call; the trailer is checked again in these bytes
        // because the CRC is computed over them.
        std::string rest(static_cast<std::size_t>(length) + kFrameTrailerSize, '\0');
        const Result<std::size_t> gotRest = file.ReadAt(offset + kFrameHeaderSize, rest);
        if (!gotRest)
            return gotRest.error();
        if (*gotRest != rest.size())
            return none;
        ByteReader t(std::string_view(rest).substr(static_cast<std::size_t>(length)));
        const std::uint64_t repeated = t.U64();
        const std::uint32_t crc = t.U32();
        const std::uint32_t endMagic = t.U32();
        if (repeated != length || endMagic != kFrameEndMagic)
            return none;
        const std::uint32_t actual =
            Crc32(std::string_view(rest).substr(0, static_cast<std::size_t>(length) + 8), Crc32(head));
        if (actual != crc)
            return none;
        frame.crc = crc;
        frame.end = offset + kFrameOverhead + length;
        // The trailer is cut off so the string becomes the payload without a copy.
        rest.resize(static_cast<std::size_t>(length));
        frame.payload = std::move(rest);
        return std::optional<Frame>(std::move(frame));
    }

    namespace
    {
        enum class FrameBytes
        {
            Intact,
            Damaged,   // not a complete, CRC-valid frame
            Incomplete // valid so far, but bytes ends before the frame does
        };

        // What bytes, the file's content from a frame's offset on (offset
        // bytes from fileSize), holds at its start: end is set when Intact;
        // size, the whole frame's, once its header could be read.
        FrameBytes CheckFrameBytes(std::string_view bytes, std::uint64_t offset, std::uint64_t fileSize,
                                   std::uint64_t& end, std::uint64_t& size)
        {
            // The same order of checks as ReadFrameAt, applied to bytes already in memory.
            if (offset > fileSize || fileSize - offset < kFrameOverhead)
                return FrameBytes::Damaged;
            if (bytes.size() < kFrameHeaderSize)
                return FrameBytes::Incomplete;
            ByteReader head(bytes.substr(0, kFrameHeaderSize));
            if (head.U32() != kFrameMagic)
                return FrameBytes::Damaged;
            head.U16();
            head.U16();
            const std::uint64_t length = head.U64();
            if (length > fileSize - offset - kFrameOverhead)
                return FrameBytes::Damaged;
            // size is set here, before the frame is known to be whole, so the caller can size its
            // next read from it.
            size = kFrameOverhead + length;
            if (bytes.size() < size)
                return FrameBytes::Incomplete;
            ByteReader trailer(bytes.substr(static_cast<std::size_t>(size) - kFrameTrailerSize, kFrameTrailerSize));
            const std::uint64_t repeated = trailer.U64();
            const std::uint32_t crc = trailer.U32();
            if (repeated != length || trailer.U32() != kFrameEndMagic ||
                Crc32(bytes.substr(0, static_cast<std::size_t>(size) - 8)) != crc)
                return FrameBytes::Damaged;
            end = offset + size;
            return FrameBytes::Intact;
        }
    }

    Result<void> FrameChecker::Fill(std::uint64_t offset, std::uint64_t frameSize)
    {
        // The window of kWindow bytes is allocated on first use and reused for every later check.
        if (!window_)
            window_.reset(new char[kWindow]); // not value-initialised: the reads fill it
        // At least a frame's overhead or the whole known frame, whichever is larger, and the
        // read-ahead, capped by the window and by what the file has left after offset.
        const auto want = static_cast<std::size_t>(std::min(
            {fileSize_ - offset, std::max({readAhead_, frameSize, std::uint64_t{kFrameOverhead}}), std::uint64_t{kWindow}}));
        // What the piece holds from offset on is kept; only the rest is read.
        std::size_t kept = 0;
        // For example, a window starting at 1000 that holds 4096 bytes, with offset 3000, keeps
        // its last 2096 bytes (or want, if less), moved to the front; memmove because the ranges
        // overlap.
        if (offset >= windowStart_ && offset < windowStart_ + windowSize_)
        {
            const auto skipped = static_cast<std::size_t>(offset - windowStart_);
            kept = std::min(windowSize_ - skipped, want);
            std::memmove(window_.get(), window_.get() + skipped, kept);
        }
        windowStart_ = offset;
        // Set before the read so that a failed read leaves a window describing only bytes it
        // really holds.
        windowSize_ = kept;
        if (want == kept)
            return Success();
        const Result<std::size_t> got = file_.ReadAt(offset + kept, std::span<char>(window_.get() + kept, want - kept));
        if (!got)
            return got.error();
        // A short read leaves fewer than want bytes; the caller then sees the frame as incomplete.
        windowSize_ = kept + *got;
        return Success();
    }

    // A frame larger than a piece, whose header the window holds and found
    // sound: its CRC is computed piece by piece through the window, so that
    // checking it allocates nothing.
    Result<std::optional<std::uint64_t>> FrameChecker::CheckInPieces(std::uint64_t offset, std::uint64_t size)
    {
        const std::optional<std::uint64_t> none;
        const std::uint64_t end = offset + size;
        const std::uint64_t crcEnd = end - 8; // the CRC covers all but itself and the end marker
        char trailer[kFrameTrailerSize];
        std::uint32_t crc = 0;
        for (std::uint64_t at = offset; at < end;)
        {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, end - at));
            windowStart_ = at;
            // The window is marked empty before each read so that a failed read leaves no stale
            // bytes attributed to at.
            windowSize_ = 0;
            const Result<std::size_t> got = file_.ReadAt(at, std::span<char>(window_.get(), want));
            if (!got)
                return got.error();
            windowSize_ = *got;
            if (*got != want)
                return none; // the file gave less than its size promised
            // The last piece may hold the CRC and end marker; only the bytes before crcEnd are
            // added to the running CRC.
            if (at < crcEnd)
                crc = Crc32(Window().substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(want, crcEnd - at))), crc);
            // The trailer's bytes, wherever the pieces cut them.
            for (std::uint64_t i = std::max(at, end - kFrameTrailerSize); i < at + want; ++i)
                trailer[i - (end - kFrameTrailerSize)] = window_[static_cast<std::size_t>(i - at)];
            at += want;
        }
        ByteReader t(std::string_view(trailer, sizeof trailer));
        const std::uint64_t repeated = t.U64();
        const std::uint32_t recorded = t.U32();
        // The repeated length must match the length implied by size, the computed CRC the recorded
        // one, and the end marker its constant.
        if (repeated != size - kFrameOverhead || recorded != crc || t.U32() != kFrameEndMagic)
            return none;
        return std::optional<std::uint64_t>(end);
    }

    Result<std::optional<std::uint64_t>> FrameChecker::IntactFrameEnd(std::uint64_t offset)
    {
        const std::optional<std::uint64_t> none;
        if (offset > fileSize_)
            return none;
        std::uint64_t size = 0;
        for (int fills = 0;; ++fills)
        {
            // Uses <= so that an offset exactly at the window's end gives an empty view, which
            // CheckFrameBytes reports as Incomplete.
            if (offset >= windowStart_ && offset <= windowStart_ + windowSize_)
            {
                // size survives across passes: it stays 0 until a pass has read the header, and
                // then tells Fill how much the frame needs.
                std::uint64_t end = 0;
                const std::string_view bytes = Window().substr(static_cast<std::size_t>(offset - windowStart_));
                const FrameBytes found = CheckFrameBytes(bytes, offset, fileSize_, end, size);
                if (found == FrameBytes::Intact)
                    return std::optional<std::uint64_t>(end);
                if (found == FrameBytes::Damaged)
                    return none;
                // The piece ends inside this frame. One that fits a piece is
                // read into the next; a larger one is checked piece by
                // piece; one the file gave short is read as ReadFrameAt reads it.
                if (size > kWindow && bytes.size() >= kFrameHeaderSize)
                    return CheckInPieces(offset, size);
                // After two fills the frame still does not fit, which happens when the file
                // returns fewer bytes than asked.
                if (fills >= 2)
                {
                    Result<std::optional<Frame>> frame = ReadFrameAt(file_, offset, fileSize_);
                    if (!frame)
                        return frame.error();
                    return *frame ? std::optional<std::uint64_t>((*frame)->end) : none;
                }
            }
            // Reached both when offset is outside the window and when the frame runs past it; the
            // next pass checks the refilled window.
            if (Result<void> filled = Fill(offset, size); !filled)
                return filled.error();
        }
    }

    Result<std::optional<Frame>> FindFrameFrom(const platform::OpenFile& file, std::uint64_t from,
                                               std::uint64_t fileSize)
    {
        // Each candidate marker is confirmed through ReadFrameAt, so a payload that happens to
        // contain the marker bytes is skipped unless a whole CRC-valid frame starts there.
        constexpr std::size_t kPiece = 64 * 1024;
        std::string piece;
        for (std::uint64_t at = from; at < fileSize && fileSize - at >= kFrameOverhead;)
        {
            // Overlap pieces by three bytes so that a marker across a boundary is seen.
            piece.assign(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, fileSize - at)), '\0');
            const Result<std::size_t> got = file.ReadAt(at, piece);
            if (!got)
                return got.error();
            piece.resize(*got);
            // Fewer than four bytes can hold no marker; stopping here also keeps the step below
            // from going backwards.
            if (piece.size() < 4)
                break;
            for (std::size_t i = 0; i + 4 <= piece.size(); ++i)
            {
                if (piece.compare(i, 4, "IPFR") != 0)
                    continue;
                Result<std::optional<Frame>> frame = ReadFrameAt(file, at + i, fileSize);
                // Returns on an I/O error or on the first sound frame; a candidate that fails the
                // checks lets the scan go on.
                if (!frame || *frame)
                    return frame;
            }
            // A piece of at least four bytes advances at by at least one, so the loop ends.
            at += piece.size() - 3;
        }
        return std::optional<Frame>();
    }

    Result<bool> IsIncompleteFrame(const platform::OpenFile& file, std::uint64_t offset, std::uint64_t fileSize)
    {
        // Nothing at or past the end counts as an incomplete frame.
        if (offset >= fileSize)
            return false;
        // Fewer bytes than a frame header means the file was cut inside one.
        if (fileSize - offset < kFrameHeaderSize)
            return true;
        std::string head(kFrameHeaderSize, '\0');
        const Result<std::size_t> got = file.ReadAt(offset, head);
        if (!got)
            return got.error();
        ByteReader r(head);
        // Bytes that do not start with the frame magic are damage, not a cut-off frame.
        if (r.U32() != kFrameMagic)
            return false;
        // Skips kind and reserved together, as one u32.
        r.U32();
        const std::uint64_t length = r.U64();
        // True only when the length the header claims runs past the end of the file.
        return fileSize - offset < kFrameOverhead || length > fileSize - offset - kFrameOverhead;
    }

    Result<std::optional<Frame>> ReadFrameEndingAt(const platform::OpenFile& file, std::uint64_t end)
    {
        const std::optional<Frame> none;
        // A frame ending at end must leave room for the file header in front of it.
        if (end < kFileHeaderSize + kFrameOverhead)
            return none;
        char trailer[kFrameTrailerSize];
        const Result<std::size_t> got = file.ReadAt(end - kFrameTrailerSize, trailer);
        if (!got)
            return got.error();
        if (*got != sizeof trailer)
            return none;
        ByteReader r(std::string_view(trailer, sizeof trailer));
        const std::uint64_t length = r.U64();
        // Bounds the length so the computed start lies at or after the file header.
        if (length > end - kFileHeaderSize - kFrameOverhead)
            return none;
        // end is passed as the file size, so the frame can only be accepted if it lies wholly
        // before end.
        Result<std::optional<Frame>> frame = ReadFrameAt(file, end - kFrameOverhead - length, end);
        // Rejects a frame that ends before end, which a smaller length in its header than in its
        // trailer would give.
        if (frame && *frame && (*frame)->end != end)
            return none;
        return frame;
    }

    Guid NewGuid()
    {
        std::random_device device;
        // The seed mixes three random_device draws into 64 bits.
        std::mt19937_64 mix((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                            static_cast<std::uint64_t>(std::random_device{}()));
        Guid guid;
        for (std::size_t i = 0; i < guid.size(); i += 8)
        {
            // Each 8 bytes come from the generator mixed with a further device draw.
            const std::uint64_t v = mix() ^ (static_cast<std::uint64_t>(device()) << 16);
            for (std::size_t j = 0; j < 8; ++j)
                guid[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
        }
        // These two lines set the version and variant bits, so the result reads as a random
        // (version 4) UUID.
        guid[6] = static_cast<std::uint8_t>((guid[6] & 0x0F) | 0x40); // version 4
        guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80); // RFC 4122 variant
        return guid;
    }

    std::wstring FormatGuid(const Guid& guid)
    {
        static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
        std::wstring out;
        for (std::size_t i = 0; i < guid.size(); ++i)
        {
            // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 form of 36 characters that
            // ParseGuid accepts.
            if (i == 4 || i == 6 || i == 8 || i == 10)
                out.push_back(L'-');
            out.push_back(kHex[guid[i] >> 4]);
            out.push_back(kHex[guid[i] & 0x0F]);
        }
        return out;
    }

    std::optional<Guid> ParseGuid(std::wstring_view text)
    {
        Guid guid{};
        std::size_t byte = 0;
        int half = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const wchar_t c = text[i];
            // A dash is skipped only at positions 8, 13, 18 and 23; anywhere else it fails the hex
            // test below and the text is rejected.
            if (c == L'-' && (i == 8 || i == 13 || i == 18 || i == 23))
                continue;
            int v;
            if (c >= L'0' && c <= L'9')
                v = c - L'0';
            else if (c >= L'A' && c <= L'F')
                v = c - L'A' + 10;
            else if (c >= L'a' && c <= L'f')
                v = c - L'a' + 10;
            else
                return std::nullopt;
            // Stops text with more than 32 hex digits before it can write past the 16 bytes.
            if (byte >= guid.size())
                return std::nullopt;
            // The first digit of a pair sets the high nibble, clearing the byte; the second ORs in
            // the low one.
            guid[byte] = static_cast<std::uint8_t>(half == 0 ? v << 4 : guid[byte] | v);
            if (++half == 2)
            {
                half = 0;
                ++byte;
            }
        }
        // Needs exactly 16 bytes and 36 characters, so the 32-digit form without dashes is
        // rejected.
        if (byte != guid.size() || text.size() != 36)
            return std::nullopt;
        return guid;
    }
}
