// The header state file's reader on any bytes (mode 0), and on key=value
// lines of fuzzed text sealed with a correct checksum (mode 1), which reach
// the field parsing. A header that decodes encodes back to one that decodes
// to the same state.
#include "FuzzFiles.h"

#include "converter/Crc32.h"

#include <cstdlib>

using namespace HtmlToIp::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string bytes;
    if (data[0] % 2 == 0)
    {
        bytes = input;
    }
    else
    {
        // Fuzzed lines first, then the lines of a valid header: the first
        // line of a key counts, so the fuzzed ones stand in for valid ones.
        HeaderState state;
        state.documentName = L"doc.ip";
        const std::wstring valid = FromUtf16Le(std::string_view(EncodeHeaderState(state)).substr(2));
        const std::size_t firstLineEnd = valid.find(L"\r\n") + 2;
        std::wstring text = valid.substr(0, firstLineEnd);
        fuzz_files::Pieces(input, [&](std::string_view line) { text += FromUtf8(line) + L"\r\n"; });
        text += valid.substr(firstLineEnd, valid.rfind(L"Checksum=") - firstLineEnd);
        bytes = "\xFF\xFE" + ToUtf16Le(text);
        wchar_t hex[9];
        std::swprintf(hex, 9, L"%08X", Crc32(bytes));
        bytes += ToUtf16Le(std::wstring(L"Checksum=") + hex + L"\r\n");
    }
    const auto state = DecodeHeaderState(bytes);
    if (!state || state->major > kFormatMajor)
        return 0;
    const auto again = DecodeHeaderState(EncodeHeaderState(*state));
    if (!again || EncodeHeaderState(*again) != EncodeHeaderState(*state))
        std::abort();
    return 0;
}
