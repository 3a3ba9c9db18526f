#pragma once
// Loading pictures into encoded bytes: PNG, JPEG and GIF pass through after
// their signature is checked against the declared type; SVG is rendered to
// PNG after its quantities are shown in display units. The entry point takes
// bytes and a media type; the others find those bytes in what an HTML
// document gives: a data URL, inline SVG markup, or a file an img names.

#include "common/Result.h"
#include "platform/FileSystem.h"

#include <HtmlToIp/Types.h>

#include <pugixml.hpp>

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

    // The picture of an svg element of an HTML document's DOM, written out
    // as XML (so entities are characters and void elements well-formed).
    Result<std::vector<std::uint8_t>> DecodeInlineSvg(const pugi::xml_node& svg, const PictureSettings& settings);

    // The largest picture file read; a larger one is refused unread.
    inline constexpr std::uint64_t kMaxPictureFileBytes = 64ull << 20;

    // Where picture files may come from: regular files inside allowedFolder
    // (checked on their real paths, so no "../" or symbolic link leads out),
    // at most maxBytes long.
    struct PictureFileAccess
    {
        platform::FileSystem& files;
        std::filesystem::path baseDirectory; // relative sources are resolved against it
        std::filesystem::path allowedFolder;
        std::uint64_t maxBytes = kMaxPictureFileBytes;
    };

    // The picture an img element's src names: a data URL, or a picture file
    // (a path, or a file: URL naming a file on this machine), whose media
    // type its extension gives. A file outside the allowed folder, a FIFO or
    // device, a file over the size limit and any other URL (pictures are
    // never fetched from the network) are refused: ErrorKind::Unsupported,
    // whose message begins with kRefusedPicturePrefix and names the source.
    Result<std::vector<std::uint8_t>> LoadPictureSource(std::wstring_view source, const PictureFileAccess& access,
                                                        const PictureSettings& settings);

    inline constexpr std::wstring_view kRefusedPicturePrefix = L"Picture refused: ";
}
