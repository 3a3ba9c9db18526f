#pragma once
// Turns a picture as an HTML document gives it (a data URL or inline SVG
// markup) into encoded bytes: PNG, JPEG and GIF pass through after their
// signature is checked against the declared type; SVG is rendered to PNG.

#include <HtmlToIp/Types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    // Exactly one of the two is set.
    struct DecodedPicture
    {
        std::vector<std::uint8_t> bytes;
        std::wstring errorMessage;
    };

    inline constexpr std::wstring_view kSvgFailureMessage = L"Failed to convert SVG";

    // May throw std::bad_alloc; everything else becomes errorMessage.
    DecodedPicture DecodePicture(std::wstring_view source, const UnitMappings& mappings, double dpi);
}
