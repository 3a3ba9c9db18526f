#pragma once
// CRC-32 (the IEEE polynomial of zip and PNG) over byte ranges.

#include <cstdint>
#include <string_view>

namespace HtmlToIp::detail
{
    std::uint32_t Crc32(std::string_view bytes, std::uint32_t running = 0);
}
