/*
 * Computes the standard CRC-32 through libdeflate when HTMLTOIP_CRC32_LIBDEFLATE is defined and
 * through zlib otherwise, passing running in as the previous value so that Crc32(b, Crc32(a))
 * equals Crc32 of a followed by b.
 */
#include "converter/Crc32.h"

#ifdef HTMLTOIP_CRC32_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

#include <algorithm>

namespace HtmlToIp::detail
{
    std::uint32_t Crc32(std::string_view bytes, std::uint32_t running)
    {
#ifdef HTMLTOIP_CRC32_LIBDEFLATE
        return libdeflate_crc32(running, bytes.data(), bytes.size());
#else
        uLong crc = running;
        const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
        std::size_t left = bytes.size();
        while (left > 0) // zlib takes uInt lengths
        {
            // Pieces of at most 2^30 bytes always fit in uInt, so ranges of any size are handled.
            const uInt chunk = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
            crc = ::crc32(crc, data, chunk);
            data += chunk;
            left -= chunk;
        }
        return static_cast<std::uint32_t>(crc);
#endif
    }
}
