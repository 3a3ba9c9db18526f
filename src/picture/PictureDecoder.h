#pragma once
// Loading pictures into encoded bytes: PNG, JPEG and GIF pass through after
// their signature is checked against the declared type; SVG is rendered to
// PNG after its quantities are shown in display units. The entry point takes
// bytes and a media type; the others find those bytes in what an HTML
// document gives: a data URL, inline SVG markup, or a file an img names.

#include "common/Result.h"
#include "platform/FileSystem.h"

#include <HtmlToIp/Types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    struct PictureSettings
    {
        const UnitMappings& mappings; // display units of SVG quantities
        double dpi;                   // converts SVG's physical units to pixels
    };

    inline constexpr std::wstring_view kSvgFailureMessage = L"Failed to convert SVG";

    // The picture of bytes declared as mediaType ("image/png", lower case).
    // Errors: Unsupported for another media type, Malformed for bytes that are
    // not what they claim or SVG that does not render ("Failed to convert
    // SVG"), OutOfMemory. Throws only std::bad_alloc.
    Result<std::vector<std::uint8_t>> DecodePictureBytes(std::span<const std::uint8_t> bytes,
                                                         std::string_view mediaType, const PictureSettings& settings);

    // The picture of a data URL or of inline SVG markup (leading white space
    // and a byte-order mark allowed).
    Result<std::vector<std::uint8_t>> DecodePictureText(std::wstring_view source, const PictureSettings& settings);

    // The picture an img element's src names: a data URL, or a picture file
    // (a path relative to baseDirectory, or a file: URL), whose media type
    // its extension gives. Other URLs are Unsupported; a file that cannot be
    // read gives its file-system error.
    Result<std::vector<std::uint8_t>> LoadPictureSource(std::wstring_view source,
                                                        const std::filesystem::path& baseDirectory,
                                                        platform::FileSystem& files, const PictureSettings& settings);
}
