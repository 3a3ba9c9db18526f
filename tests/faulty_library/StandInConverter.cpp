// HtmlToIpConverter of the stand-in: it writes an IP file and its two state
// files just as far as the module's contract asks (the binary state file
// grows with every conversion, the header state file holds the identifier
// text in UTF-16LE) and reads its input only to see that it can.
#include "Faults.h"
#include "StandInText.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <filesystem>
#include <fstream>

namespace HtmlToIp
{
    namespace fs = std::filesystem;

    // Holds the style sheet path given to the constructor and the mappings set through
    // SetUnitMappings.
    struct HtmlToIpConverter::Impl
    {
        std::wstring styleSheet;
        UnitMappings mappings;
    };

    namespace
    {
        fs::path Sibling(const std::wstring& ipPath, const char* extension)
        {
            // Only the last extension is replaced, so "out/a.b.ip" with ".+BH" becomes
            // "out/a.b.+BH". A path with no extension gets the new one added.
            return fs::path(StandIn::Utf8(ipPath)).replace_extension(extension);
        }

        void WriteBytes(const fs::path& path, const std::string& bytes, std::ios::openmode mode)
        {
            // The stream is a temporary, so the file is closed when this statement ends.
            std::ofstream(path, std::ios::binary | mode) << bytes;
        }

        // Each byte is followed by a zero byte, so "AB" becomes 'A', 0, 'B', 0. This is UTF-16LE
        // only for characters below 0x80.
        std::string Utf16Le(const std::string& ascii)
        {
            std::string bytes;
            for (char c : ascii)
                bytes += {c, '\0'};
            return bytes;
        }

        // The header state file as the fault "header" asks, else as it should be.
        void WriteHeader(const StandIn::Call& call, const std::wstring& ipPath)
        {
            const fs::path header = Sibling(ipPath, ".+BH");
            // With no "header" fault the kind is empty, and it falls through to the full header
            // with its whole identifier.
            const std::string kind = call.Fault("header").value_or("");
            std::error_code ec;
            // The error_code overload keeps removal of a file that is already absent from
            // throwing.
            if (kind == "missing")
                fs::remove(header, ec);
            else if (kind == "empty")
                WriteBytes(header, "", std::ios::trunc);
            else if (kind == "one-byte")
                WriteBytes(header, "C", std::ios::trunc);
            else if (kind == "short-guid")
                WriteBytes(header, Utf16Le("IP header CEA263E6"), std::ios::trunc);
            else if (kind == "no-guid")
                WriteBytes(header, Utf16Le("IP header without an identifier"), std::ios::trunc);
            else
                WriteBytes(header, Utf16Le("IP header CEA263E6-A94D-4C1B-9E2F-0123456789AB"), std::ios::trunc);
        }

        void WriteBinaryState(const StandIn::Call& call, const std::wstring& ipPath)
        {
            const fs::path binary = Sibling(ipPath, ".+BA_P");
            const std::string kind = call.Fault("binary").value_or("");
            std::error_code ec;
            // Without a fault, each call appends 16 bytes, so three conversions into a fresh path
            // leave a 48-byte file. "unchanged" keeps the file only if it exists; otherwise it
            // falls through and writes 16 bytes.
            if (kind == "empty")
                WriteBytes(binary, "", std::ios::trunc);
            else if (kind == "unchanged" && fs::exists(binary, ec))
                return;
            else
                WriteBytes(binary, std::string(16, '\x01'), std::ios::app);
        }

        // What Convert does; Append does the same.
        std::wstring ConvertFile(const std::wstring& htmlPath, const std::wstring& ipPath)
        {
            StandIn::Call call("Convert");
            // The input is checked before the output path, so a call with both paths empty reports
            // the empty input path.
            if (htmlPath.empty() || !StandIn::ReadFile(htmlPath))
            {
                if (call.Has("missing-input"))
                    return call.WideFault("missing-input");
                return htmlPath.empty() ? L"Error: Empty input path" : L"Error: Could not open " + htmlPath;
            }
            if (ipPath.empty())
                return L"Error: Empty output path";
            {
                // "ip = overwrite": each conversion replaces the document instead of adding a section.
                const auto mode = call.Fault("ip") == "overwrite" ? std::ios::trunc : std::ios::app;
                // The inner block closes the IP stream before the state files are written and
                // before "no-ip-file" can remove it.
                std::ofstream ip(StandIn::Utf8(ipPath), std::ios::binary | mode);
                // A stream that failed to open or write returns an error here, before any state
                // file is touched.
                if (!(ip << "section\n"))
                    return L"Error: Could not write " + ipPath;
            }
            // The binary state file is written before the header. Both come after the IP file, so
            // each successful conversion touches all three.
            WriteBinaryState(call, ipPath);
            WriteHeader(call, ipPath);
            std::error_code ec;
            // "no-ip-file" removes the IP file after its state files are written, which leaves the
            // state files without their document.
            if (call.Has("no-ip-file"))
                fs::remove(StandIn::Utf8(ipPath), ec);
            // Thrown once every file is written: the test must clean up after it.
            call.ThrowIfSet();
            // A fault set for this call is thrown only after every file is in place. Otherwise the
            // "result" fault's text is the return value.
            return call.WideFault("result");
        }
    }

    HtmlToIpConverter::HtmlToIpConverter(const std::wstring& cssPath)
    {
        StandIn::Call call("HtmlToIpConverter");
        // The throw check comes before impl is created, so a throwing constructor leaves no object
        // behind.
        call.ThrowIfSet();
        impl = std::make_unique<Impl>();
        impl->styleSheet = cssPath;
    }

    HtmlToIpConverter::~HtmlToIpConverter() = default;
    HtmlToIpConverter::HtmlToIpConverter(HtmlToIpConverter&& other) noexcept = default;
    HtmlToIpConverter& HtmlToIpConverter::operator=(HtmlToIpConverter&& other) noexcept = default;

    struct PreparedSection::Impl
    {
        std::wstring htmlPath;
    };

    PreparedSection::PreparedSection() noexcept = default;
    PreparedSection::~PreparedSection() = default;
    PreparedSection::PreparedSection(PreparedSection&&) noexcept = default;
    PreparedSection& PreparedSection::operator=(PreparedSection&&) noexcept = default;
    // A default-built section and a moved-from one both have a null impl, so both test false.
    PreparedSection::operator bool() const noexcept { return impl != nullptr; }

    const std::wstring& PreparedSection::HtmlPath() const noexcept
    {
        // The static empty string keeps the returned reference valid for a section that holds no
        // impl.
        static const std::wstring none;
        return impl ? impl->htmlPath : none;
    }

    // The stand-in prepares nothing: Append converts as Convert does.
    PreparedSection HtmlToIpConverter::Prepare(const std::wstring& htmlPath) const
    {
        PreparedSection prepared;
        // Only the path is stored: the input is not opened until Append converts it.
        prepared.impl = std::make_unique<PreparedSection::Impl>(PreparedSection::Impl{htmlPath});
        return prepared;
    }

    std::wstring HtmlToIpConverter::Append(PreparedSection&& section, const std::wstring& ipPath) const
    {
        // Moving into a local empties the caller's section before conversion, even if the
        // conversion then throws.
        const PreparedSection taken = std::move(section);
        // An empty section gives an empty path, which ConvertFile reports as "Error: Empty input
        // path".
        return ConvertFile(taken.HtmlPath(), ipPath);
    }

    std::wstring HtmlToIpConverter::Convert(const std::wstring& htmlPath, const std::wstring& ipPath)
    {
        return ConvertFile(htmlPath, ipPath);
    }

    std::wstring HtmlToIpConverter::WriteEmptyIPs(const std::wstring& ipPath) const
    {
        StandIn::Call call("WriteEmptyIPs");
        if (ipPath.empty())
            return L"Error: Empty output path";
        // The IP file and its binary state file are both cut to zero bytes, so a later conversion
        // starts them afresh.
        WriteBytes(StandIn::Utf8(ipPath), "", std::ios::trunc);
        WriteBytes(Sibling(ipPath, ".+BA_P"), "", std::ios::trunc);
        std::error_code ec;
        // The header is rewritten when a "header" fault is set or when no header file exists. An
        // existing header is otherwise kept as it is.
        if (call.Has("header"))
            WriteHeader(call, ipPath);
        else if (!fs::exists(Sibling(ipPath, ".+BH"), ec))
            WriteHeader(call, ipPath);
        // The throw check runs only after the files are written, as in ConvertFile.
        call.ThrowIfSet();
        return call.WideFault("result");
    }

    void HtmlToIpConverter::SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings)
    {
        StandIn::Call call("SetUnitMappings");
        call.ThrowIfSet();
        // The impl pointer is null after a move, so this needs a converter that has not been moved
        // from.
        impl->mappings = mappings;
    }

    void HtmlToIpConverter::SetPictureFolder(const std::wstring&)
    {
        StandIn::Call call("SetPictureFolder");
        // The folder is not stored: the call only runs its throw check.
        call.ThrowIfSet();
    }
}
