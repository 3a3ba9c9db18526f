/*
 * Encodes bytes as base64 text and decodes unpadded digits back, with DigitValue giving each
 * character's six-bit value. Encoding works on groups of three bytes as 24 bits. Decoding shifts
 * six bits per digit into an accumulator and emits a byte whenever eight are held.
 */
#include "common/Base64.h"

#include <algorithm>

namespace HtmlToIp::detail
{
    namespace
    {
        constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

        int DigitValue(char c)
        {
            if (c >= 'A' && c <= 'Z')
                return c - 'A';
            if (c >= 'a' && c <= 'z')
                return c - 'a' + 26;
            if (c >= '0' && c <= '9')
                return c - '0' + 52;
            if (c == '+')
                return 62;
            if (c == '/')
                return 63;
            // Padding, white space and every other character give -1, which makes decoding fail.
            return -1;
        }
    }

    std::string EncodeBase64(std::span<const std::uint8_t> bytes)
    {
        std::string text;
        // This is the exact output size: each started group of three bytes yields four characters.
        text.reserve((bytes.size() + 2) / 3 * 4);
        for (std::size_t i = 0; i < bytes.size(); i += 3)
        {
            const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
            std::uint32_t group = std::uint32_t{bytes[i]} << 16;
            if (count > 1)
                group |= std::uint32_t{bytes[i + 1]} << 8;
            if (count > 2)
                group |= bytes[i + 2];
            for (std::size_t digit = 0; digit < 4; ++digit)
                text += digit <= count ? kDigits[(group >> (18 - 6 * digit)) & 0x3F] : '=';
        }
        return text;
    }

    std::optional<std::vector<std::uint8_t>> DecodeBase64Digits(std::string_view digits)
    {
        // One leftover digit holds only six bits, too few for a byte; two or three leftover digits
        // give one or two bytes.
        if (digits.size() % 4 == 1)
            return std::nullopt;
        std::vector<std::uint8_t> bytes;
        bytes.reserve(digits.size() / 4 * 3 + 2);
        std::uint32_t bits = 0;
        int bitCount = 0;
        for (const char c : digits)
        {
            const int value = DigitValue(c);
            if (value < 0)
                return std::nullopt;
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            bitCount += 6;
            if (bitCount >= 8)
            {
                bitCount -= 8;
                bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
                // Only the bits not yet emitted are kept, so the accumulator stays below 14 bits.
                bits &= (1u << bitCount) - 1;
            }
        }
        return bytes;
    }
}
