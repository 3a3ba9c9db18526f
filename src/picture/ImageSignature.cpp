/*
 * Maps a picture's leading bytes, and separately a lower-case media type, to the same RasterFormat
 * values. Callers can then check that data matches its declared type, and anything unmatched is
 * Unknown.
 */
#include "picture/ImageSignature.h"

#include <algorithm>
#include <array>

namespace HtmlToIp::detail
{
    namespace
    {
        bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix)
        {
            // Bytes shorter than the signature never match, so empty or truncated data sniffs as
            // Unknown.
            return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
        }
    }

    RasterFormat SniffRasterFormat(std::span<const std::uint8_t> bytes)
    {
        static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // JPEG is recognised by its first three bytes only.
        static constexpr std::array<std::uint8_t, 3> kJpeg = {0xFF, 0xD8, 0xFF};
        static constexpr std::array<std::uint8_t, 6> kGif87 = {'G', 'I', 'F', '8', '7', 'a'};
        static constexpr std::array<std::uint8_t, 6> kGif89 = {'G', 'I', 'F', '8', '9', 'a'};
        if (StartsWith(bytes, kPng))
            return RasterFormat::Png;
        if (StartsWith(bytes, kJpeg))
            return RasterFormat::Jpeg;
        if (StartsWith(bytes, kGif87) || StartsWith(bytes, kGif89))
            return RasterFormat::Gif;
        return RasterFormat::Unknown;
    }

    RasterFormat RasterFormatOfMediaType(std::string_view mediaType)
    {
        if (mediaType == "image/png")
            return RasterFormat::Png;
        if (mediaType == "image/jpeg" || mediaType == "image/jpg")
            return RasterFormat::Jpeg;
        if (mediaType == "image/gif")
            return RasterFormat::Gif;
        return RasterFormat::Unknown;
    }
}
