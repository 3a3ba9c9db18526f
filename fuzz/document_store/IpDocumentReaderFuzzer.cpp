// The IP document reader on any bytes (mode 0), and on documents of valid
// frames around fuzzed section payloads (modes 1 and 2: format 2.0 and 1.0),
// which reach the record decoders past the CRCs. The reader must never crash,
// and what it reads must stay within the file and encode back to itself.
#include "FuzzFiles.h"

#include "converter/IpDocumentReader.h"

#include <cstdlib>

using namespace HtmlToIp::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int mode = data[0] % 3;
    std::string bytes;
    if (mode == 0)
    {
        bytes = input;
    }
    else
    {
        FileHeader header;
        header.major = mode == 1 ? kFormatMajor : 1;
        bytes = EncodeFileHeader(header);
        fuzz_files::Pieces(input, [&](std::string_view payload) { bytes += EncodeFrame(kSectionFrameKind, payload); });
    }
    fuzz_files::Clear();
    const auto path = fuzz_files::Directory() / "doc.ip";
    fuzz_files::Write(path, bytes);

    const auto document = ReadIpDocument(path);
    if (!document)
        return 0;
    if (document->committedSize > document->fileSize || document->damagedBytes > document->fileSize)
        std::abort();
    for (const Section& section : document->sections)
    {
        // A decoded section encodes to a payload that decodes to the same records.
        const auto again = DecodeSection(EncodeSection(section), kFormatMajor);
        if (!again || again->records.size() != section.records.size() || again->number != section.number ||
            EncodeSection(*again) != EncodeSection(section))
            std::abort();
    }
    return 0;
}
