#include "picture/DeflateParts.h"

#include <zlib.h>

#include <array>
#include <limits>
#include <optional>

namespace HtmlToIp::detail
{
    namespace
    {
        // Where a raw deflate stream's last block starts and how many bits
        // of its last byte are unused, found by inflating it with zlib, which
        // stops at each block's end (Z_BLOCK). nullopt when the data is not
        // one whole stream.
        struct LastBlock
        {
            std::size_t headerByte;   // the byte holding the block's "final" bit
            std::uint8_t finalBit;    // that bit's mask
            unsigned unusedBits;      // high bits of the stream's last byte past its end
        };

        std::optional<LastBlock> FindLastBlock(const std::uint8_t* data, std::size_t size)
        {
            z_stream stream{};
            if (size > std::numeric_limits<uInt>::max() || inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                return std::nullopt;
            struct End
            {
                z_stream& stream;
                ~End() { inflateEnd(&stream); }
            } end{stream};
            stream.next_in = const_cast<Bytef*>(data);
            stream.avail_in = static_cast<uInt>(size);
            LastBlock last{0, 1, 0};
            bool ended = false;
            std::array<Bytef, 32 * 1024> sink;
            for (;;)
            {
                stream.next_out = sink.data();
                stream.avail_out = static_cast<uInt>(sink.size());
                const int status = inflate(&stream, Z_BLOCK);
                if (status == Z_STREAM_END)
                {
                    if (!ended)
                        return std::nullopt;
                    return last;
                }
                if (status != Z_OK)
                    return std::nullopt; // Z_BUF_ERROR: the data ended inside the stream
                // zlib stops at each block's end (128), telling how many
                // bits of the last byte it read are left, and whether the
                // block was the final one (64).
                if ((stream.data_type & 128) == 0)
                    continue;
                const auto unused = static_cast<unsigned>(stream.data_type & 7);
                const auto consumed = static_cast<std::size_t>(stream.next_in - data);
                if ((stream.data_type & 64) != 0)
                {
                    // The stream's end: the bits left are its padding.
                    if (consumed != size)
                        return std::nullopt;
                    last.unusedBits = unused;
                    ended = true;
                    continue;
                }
                // The next block's header follows at once: in the last byte
                // read when bits of it are left, else in the next.
                last.headerByte = unused != 0 ? consumed - 1 : consumed;
                last.finalBit = static_cast<std::uint8_t>(unused != 0 ? 0x100u >> unused : 1u);
            }
        }
    }

    std::size_t OpenDeflateForNextPart(std::vector<std::uint8_t>& out, std::size_t begin, std::size_t size)
    {
        const std::optional<LastBlock> last = FindLastBlock(out.data() + begin, size);
        if (!last || last->headerByte >= size)
            return 0;
        // Bits are filled from the least significant: the stored block's
        // header (three zero bits, "not final, stored") goes into the last
        // byte's unused bits, or a byte of its own when fewer than three
        // are left. Its LEN 0 and NLEN 0xFFFF follow on the next byte.
        const bool headerInByteOfItsOwn = last->unusedBits < 3;
        const std::size_t end = begin + size;
        const std::size_t grown = end + (headerInByteOfItsOwn ? 1 : 0) + 4;
        if (out.size() < grown)
            out.resize(grown);
        std::uint8_t* stream = out.data() + begin;
        stream[last->headerByte] = static_cast<std::uint8_t>(stream[last->headerByte] & ~last->finalBit);
        const unsigned usedBits = 8 - last->unusedBits;
        stream[size - 1] = static_cast<std::uint8_t>(stream[size - 1] & ((1u << usedBits) - 1));
        std::uint8_t* at = out.data() + end;
        if (headerInByteOfItsOwn)
            *at++ = 0;
        for (const std::uint8_t byte : {0x00, 0x00, 0xFF, 0xFF})
            *at++ = byte;
        return static_cast<std::size_t>(at - stream);
    }
}
