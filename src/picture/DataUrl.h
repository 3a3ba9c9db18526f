#pragma once
// Splits a data URL ("data:image/png;base64,iVBOR...") into its media type and
// decoded bytes, as browsers read them: the body is percent-decoded, then
// base64-decoded when the header ends in ";base64" (blanks ignored, padding
// optional, any other character an error).

#include "common/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    struct DataUrl
    {
        // Lower case, without parameters: "image/svg+xml". Empty when the URL
        // names none.
        std::string mediaType;
        std::vector<std::uint8_t> bytes;
    };

    // True when text (after leading blanks) starts with the "data:" scheme.
    bool LooksLikeDataUrl(std::wstring_view text);

    // The decoded URL; ErrorKind::Malformed with a message saying why it
    // cannot be read.
    Result<DataUrl> DecodeDataUrl(std::wstring_view text);

    // Percent-decoding that keeps a '%' not followed by two hex digits.
    std::string PercentDecode(std::string_view text);

    // Base64 as data URLs allow it (blanks skipped, padding optional);
    // ErrorKind::Malformed for any other character or an impossible length.
    Result<std::vector<std::uint8_t>> DecodeForgivingBase64(std::string_view text);
}
