/*
 * Encodes and decodes the two state files kept beside an IP document and derives their paths from
 * the document's path. The header becomes CRLF-terminated key=value lines after a fixed first
 * line, turned into UTF-16LE behind a byte-order mark and sealed by a CRC line that
 * DecodeHeaderState checks before it reads any key. A log entry is a fixed sequence of binary
 * fields that EncodeLogEntry writes and DecodeLogEntry reads back in the same order, with the
 * document name last so that entries without it still decode.
 */
#include "converter/StateFiles.h"

#include "common/PercentEncoding.h"
#include "common/Unicode.h"
#include "converter/ByteCodec.h"
#include "converter/Crc32.h"

#include <charconv>
#include <map>

namespace HtmlToIp::detail
{
    namespace
    {
        // Swaps only the last extension, so "Notes.ip" becomes "Notes.+BA_P"; a path without an
        // extension gets one appended.
        std::filesystem::path WithExtension(const std::filesystem::path& ipPath, const wchar_t* extension)
        {
            std::filesystem::path p = ipPath;
            p.replace_extension(std::filesystem::path(extension));
            return p;
        }

        // Always eight upper-case digits, zero-padded: 0x1A gives "0000001A", because the loop
        // fills the buffer from its last digit backwards, shifting v four bits per digit.
        std::wstring Hex32(std::uint32_t v)
        {
            wchar_t buffer[9];
            static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
            for (int i = 7; i >= 0; --i, v >>= 4)
                buffer[i] = kHex[v & 0xF];
            buffer[8] = 0;
            return buffer;
        }

        // True only when the whole text is one number in base: the UTF-8 copy must be non-empty
        // and consumed to its end, so "12 " or "12x" fail, as does a value too large for T or a
        // leading "+" or "0x".
        template <typename T>
        bool ParseNumber(std::wstring_view text, T& out, int base = 10)
        {
            const std::string narrow = ToUtf8(text);
            const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), out, base);
            return ec == std::errc() && end == narrow.data() + narrow.size() && !narrow.empty();
        }

        constexpr std::wstring_view kFirstLine = L"IP State Header";
        constexpr std::wstring_view kChecksumKey = L"Checksum=";
    }

    std::filesystem::path BinaryStatePath(const std::filesystem::path& ipPath)
    {
        return WithExtension(ipPath, L".+BA_P");
    }

    std::filesystem::path HeaderStatePath(const std::filesystem::path& ipPath)
    {
        return WithExtension(ipPath, L".+BH");
    }

    // Keys are written in a fixed order. The CRC covers the byte-order mark and every line before
    // the checksum line but not that line itself, which is how DecodeHeaderState recomputes it.
    std::string EncodeHeaderState(const HeaderState& s)
    {
        std::wstring text;
        auto line = [&](std::wstring_view key, const std::wstring& value) {
            text.append(key);
            text.push_back(L'=');
            text.append(value);
            text.append(L"\r\n");
        };
        text.append(kFirstLine);
        text.append(L"\r\n");
        line(L"Identifier", std::wstring(kFormatName));
        line(L"FormatGuid", std::wstring(kFormatGuid));
        line(L"FormatVersion", std::to_wstring(s.major) + L"." + std::to_wstring(s.minor));
        line(L"DocumentGuid", FormatGuid(s.documentGuid));
        line(L"IpSize", std::to_wstring(s.ipSize));
        line(L"IpSectionCount", std::to_wstring(s.sectionCount));
        line(L"IpLastFrameCrc", Hex32(s.ipLastFrameCrc));
        line(L"LogSize", std::to_wstring(s.logSize));
        line(L"LogEntryCount", std::to_wstring(s.logEntryCount));
        line(L"LogLastFrameCrc", Hex32(s.logLastFrameCrc));
        line(L"DocumentName", PercentEncode(s.documentName));
        line(L"IpCheckedTo", std::to_wstring(s.ipCheckedTo));
        line(L"LogCheckedTo", std::to_wstring(s.logCheckedTo));
        line(L"IpFlushedTo", std::to_wstring(s.ipFlushedTo));
        std::string bytes = "\xFF\xFE" + ToUtf16Le(text);
        const std::uint32_t crc = Crc32(bytes);
        bytes += ToUtf16Le(std::wstring(kChecksumKey) + Hex32(crc) + L"\r\n");
        return bytes;
    }

    // Rejects on the first flaw: no byte-order mark, an odd byte count, no intact checksum line, a
    // CRC mismatch, a wrong first line, a line without "=", or a required field missing or
    // unparsable.
    std::optional<HeaderState> DecodeHeaderState(std::string_view bytes)
    {
        if (bytes.size() < 2 || bytes.substr(0, 2) != "\xFF\xFE" || bytes.size() % 2 != 0)
            return std::nullopt;
        const std::wstring text = FromUtf16Le(bytes.substr(2));
        // The checksum line is last; it seals the bytes before it.
        const std::size_t checksumAt = text.rfind(kChecksumKey);
        if (checksumAt == std::wstring::npos)
            return std::nullopt;
        // rfind picks the last "Checksum=", so the seal must be the final line: any text after its
        // CRLF stays in the value and makes the hex parse below fail.
        std::wstring_view checksum = std::wstring_view(text).substr(checksumAt + kChecksumKey.size());
        if (checksum.size() < 2 || checksum.substr(checksum.size() - 2) != L"\r\n")
            return std::nullopt;
        checksum.remove_suffix(2);
        std::uint32_t crc = 0;
        // The sealed length is found by re-encoding the text before the checksum line and adding
        // the two byte-order-mark bytes.
        if (!ParseNumber(checksum, crc, 16) ||
            crc != Crc32(bytes.substr(0, 2 + ToUtf16Le(std::wstring_view(text).substr(0, checksumAt)).size())))
            return std::nullopt;

        std::map<std::wstring, std::wstring, std::less<>> values;
        std::wstring_view rest = std::wstring_view(text).substr(0, checksumAt);
        bool first = true;
        // Every line, the last included, must end in CRLF; an empty line has no "=" and rejects
        // the whole header.
        while (!rest.empty())
        {
            const std::size_t eol = rest.find(L"\r\n");
            if (eol == std::wstring_view::npos)
                return std::nullopt;
            const std::wstring_view line = rest.substr(0, eol);
            rest.remove_prefix(eol + 2);
            if (first)
            {
                if (line != kFirstLine)
                    return std::nullopt;
                first = false;
                continue;
            }
            const std::size_t eq = line.find(L'=');
            if (eq == std::wstring_view::npos)
                return std::nullopt;
            // Splits at the first "=", so a value may hold further "=" signs; emplace keeps the
            // first of duplicate keys.
            values.emplace(std::wstring(line.substr(0, eq)), std::wstring(line.substr(eq + 1)));
        }
        // A missing key reads as an empty view, which fails every numeric parse below.
        auto get = [&](std::wstring_view key) -> std::wstring_view {
            auto it = values.find(key);
            return it == values.end() ? std::wstring_view{} : std::wstring_view(it->second);
        };
        if (get(L"Identifier") != kFormatName || get(L"FormatGuid") != kFormatGuid)
            return std::nullopt;
        HeaderState s;
        const std::wstring_view version = get(L"FormatVersion");
        const std::size_t dot = version.find(L'.');
        // "2.1" gives major 2 and minor 1; "2" or "2." fails, and major 0 is never valid.
        if (dot == std::wstring_view::npos || !ParseNumber(version.substr(0, dot), s.major) ||
            !ParseNumber(version.substr(dot + 1), s.minor) || s.major == 0)
            return std::nullopt;
        if (s.major > kFormatMajor)
            return s; // its fields are not ours to read
        // From major 2 on, the name line and both checked-to offsets are required; a version 1
        // header may lack them and keeps the checked-to defaults of HeaderState.
        if (s.major >= 2 && (!values.contains(L"DocumentName") || !ParseNumber(get(L"IpCheckedTo"), s.ipCheckedTo) ||
                             !ParseNumber(get(L"LogCheckedTo"), s.logCheckedTo)))
            return std::nullopt;
        s.documentName = PercentDecode(get(L"DocumentName"));
        auto guid = ParseGuid(get(L"DocumentGuid"));
        if (!guid || !ParseNumber(get(L"IpSize"), s.ipSize) ||
            !ParseNumber(get(L"IpSectionCount"), s.sectionCount) ||
            !ParseNumber(get(L"IpLastFrameCrc"), s.ipLastFrameCrc, 16) || !ParseNumber(get(L"LogSize"), s.logSize) ||
            !ParseNumber(get(L"LogEntryCount"), s.logEntryCount) ||
            !ParseNumber(get(L"LogLastFrameCrc"), s.logLastFrameCrc, 16))
            return std::nullopt;
        // Without an IpFlushedTo line the whole document counts as flushed; a line that is present
        // but unparsable rejects the header.
        s.ipFlushedTo = s.ipSize;
        if (values.contains(L"IpFlushedTo") && !ParseNumber(get(L"IpFlushedTo"), s.ipFlushedTo))
            return std::nullopt;
        s.documentGuid = *guid;
        return s;
    }

    // The signed time is stored as its 64-bit unsigned bit pattern and cast back on decoding.
    std::string EncodeLogEntry(const LogEntry& e)
    {
        ByteWriter w;
        w.U64(e.sequence);
        w.U8(static_cast<std::uint8_t>(e.operation));
        w.U64(static_cast<std::uint64_t>(e.unixSeconds));
        w.U32(e.sectionNumber);
        w.U64(e.ipSizeBefore);
        w.U64(e.ipSizeAfter);
        w.U32(e.sectionFrameCrc);
        w.Bytes(ToUtf8(e.source));
        w.Bytes(e.sectionPayload);
        w.Bytes(ToUtf8(e.documentName));
        return std::move(w.bytes);
    }

    // r.ok() is checked only once, after every field has been read, and only operation codes 1 to
    // 3 are accepted.
    std::optional<LogEntry> DecodeLogEntry(std::string_view payload)
    {
        ByteReader r(payload);
        LogEntry e;
        e.sequence = r.U64();
        const std::uint8_t op = r.U8();
        e.unixSeconds = static_cast<std::int64_t>(r.U64());
        e.sectionNumber = r.U32();
        e.ipSizeBefore = r.U64();
        e.ipSizeAfter = r.U64();
        e.sectionFrameCrc = r.U32();
        e.source = FromUtf8(r.Bytes());
        e.sectionPayload = std::string(r.Bytes());
        // Version 1 entries end here.
        if (r.Remaining() > 0)
            e.documentName = FromUtf8(r.Bytes());
        // Trailing bytes belong to fields of a later minor version.
        if (!r.ok() || op < 1 || op > 3)
            return std::nullopt;
        e.operation = static_cast<LogOperation>(op);
        return e;
    }
}
