// The binary state file as recovery reads it: a valid document with a log
// of any bytes (mode 0) or of valid frames around fuzzed entry payloads
// (mode 1). Opening must never crash, never return a warning containing
// "Error", and an append after it must leave a readable document.
#include "FuzzFiles.h"

#include "converter/IpDocumentReader.h"

#include <cstdlib>

using namespace HtmlToIp::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Guid guid{1, 2, 3, 4, 5, 6, 0x47, 8, 0x89, 10, 11, 12, 13, 14, 15, 16};
    FileHeader documentHeader;
    documentHeader.documentGuid = guid;
    std::string log;
    if (data[0] % 2 == 0)
    {
        log = input;
    }
    else
    {
        FileHeader logHeader;
        logHeader.kind = FramedFileKind::StateLog;
        logHeader.documentGuid = guid;
        log = EncodeFileHeader(logHeader);
        fuzz_files::Pieces(input, [&](std::string_view payload) { log += EncodeFrame(kLogFrameKind, payload); });
        // Every decodable entry round-trips.
        fuzz_files::Pieces(input, [&](std::string_view payload) {
            if (const auto entry = DecodeLogEntry(payload))
            {
                const auto again = DecodeLogEntry(EncodeLogEntry(*entry));
                if (!again || EncodeLogEntry(*again) != EncodeLogEntry(*entry))
                    std::abort();
            }
        });
    }
    fuzz_files::Clear();
    const auto ip = fuzz_files::Directory() / "doc.ip";
    fuzz_files::Write(ip, EncodeFileHeader(documentHeader));
    fuzz_files::Write(BinaryStatePath(ip), log);

    StoreWarnings warnings;
    auto store = IpDocumentStore::Open(platform::SystemFileSystem(), ip, warnings, std::chrono::milliseconds(0));
    for (const auto& warning : warnings)
        if (warning.find(L"Error") != std::wstring::npos)
            std::abort();
    if (!store)
        return 0;
    Section section;
    section.records.push_back(ParagraphRecord{});
    if (!(*store)->AppendSection(section, L"fuzz.html", warnings))
        return 0;
    store->reset();
    const auto document = ReadIpDocument(ip);
    if (!document || document->sections.empty() || document->sections.back().number != section.number)
        std::abort();
    return 0;
}
