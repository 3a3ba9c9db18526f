// Feeds arbitrary text to PictureParser::Parse, as inline markup and inside
// SVG and PNG data URLs, with unit mappings set so that quantity elements are
// rewritten. A picture must carry either bytes or an error message.
//
// Run: picture_parser_fuzzer -max_len=4096 corpus/   (seeds: any small SVGs)

#include <HtmlToIp/PictureParser.h>

#include "common/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const HtmlToIp::PictureParser parser = [] {
        HtmlToIp::PictureParser p;
        p.SetUnitMappings({{L"TL_F", {L"kN", 0.001, 2}}, {L"T_F_LL", {L"MPa", 1e-6, 1}}, {L"TC_RATIO", {L"%", 100.0, -3}}});
        return p;
    }();

    // The first byte picks how the rest reaches the parser.
    const std::wstring text =
        HtmlToIp::detail::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::wstring source;
    switch (data[0] % 4)
    {
    case 0: source = text; break;
    case 1: source = L"data:image/svg+xml," + text; break;
    case 2: source = L"data:image/svg+xml;base64," + text; break;
    default: source = L"data:image/png;base64," + text; break;
    }

    const HtmlToIp::IpPicture picture = parser.Parse(source);
    if (picture.source.empty() == picture.errorMessage.empty())
        std::abort();
    return 0;
}
