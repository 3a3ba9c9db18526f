#pragma once
// Base64 with the standard alphabet (RFC 4648), for data: URLs. The library
// carries its own codec because no base64 library exists for every platform
// it is built for.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    // The digits of bytes, padded with '=' to a multiple of four.
    std::string EncodeBase64(std::span<const std::uint8_t> bytes);

    // The bytes of base64 digits without padding or white space; nullopt for
    // any other character, or for a length that leaves a single digit over.
    // Bits left over after the last whole byte are ignored.
    std::optional<std::vector<std::uint8_t>> DecodeBase64Digits(std::string_view digits);
}
