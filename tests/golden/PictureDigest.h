#pragma once
// A picture as a golden dump shows it: its format, its size and a digest of
// its decoded pixels. The encoded bytes are not compared, since the same
// pixels encode differently with another zlib or cairo.

#include <cstdint>
#include <string>
#include <vector>

namespace Golden
{
    // "png 100x20 rgba 0123456789abcdef", or "undecodable: <reason>".
    std::string DescribePicture(const std::vector<std::uint8_t>& encoded);
}
