#pragma once
// Splits a data URL ("data:image/png;base64,iVBOR...") into its media type and
// decoded bytes, as browsers read them: the body is percent-decoded, then
// base64-decoded when the header ends in ";base64" (blanks ignored, padding
// optional, any other character an error).

#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <cstdint>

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

    // The decoded URL, or a message saying why it cannot be read.
    std::variant<DataUrl, std::wstring> DecodeDataUrl(std::wstring_view text);

    // Percent-decoding that keeps a '%' not followed by two hex digits.
    std::string PercentDecode(std::string_view text);

    // Base64 as data URLs allow it (blanks skipped, padding optional); false
    // for any other character or an impossible length.
    bool DecodeForgivingBase64(std::string_view text, std::vector<std::uint8_t>& out);
}
