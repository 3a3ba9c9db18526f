#pragma once
// Recognises the raster formats that pass through unchanged by the signature
// at the start of their bytes.

#include <cstdint>
#include <span>
#include <string_view>

namespace HtmlToIp::detail
{
    enum class RasterFormat
    {
        Unknown,
        Png,
        Jpeg,
        Gif,
    };

    RasterFormat SniffRasterFormat(std::span<const std::uint8_t> bytes);

    // The raster format that a media type names ("image/png"); image/jpg is
    // taken as the common misspelling of image/jpeg. mediaType is lower case.
    RasterFormat RasterFormatOfMediaType(std::string_view mediaType);
}
