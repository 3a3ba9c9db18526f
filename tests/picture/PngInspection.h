/*
 * Stateless inline helpers share HasPngSignature and ReadBigEndian32. ReadPngSize relies on IHDR
 * sitting at fixed offsets right after the signature. CountVisiblePixels builds on it: it checks
 * the header bytes, gathers the bodies of every IDAT chunk in order, inflates them with one
 * uncompress call and undoes each row's filter before counting pixels. MakeSolidPng works the
 * other way, assembling signature, IHDR, one IDAT made by compress, and IEND, each chunk closed
 * with zlib's crc32.
 */
#pragma once
// Reads back what the picture parser produced: the PNG signature, the size in
// the IHDR chunk, and the pixels of an 8-bit PNG (chunks and filters read here,
// the image data inflated by zlib, which every build of the library has).
// Also writes the small PNG the tests feed in.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace PictureTestSupport
{
    struct PngSize
    {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool operator==(const PngSize&) const = default;
    };

    inline bool HasPngSignature(const std::vector<std::uint8_t>& bytes)
    {
        static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        return bytes.size() >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
    }

    inline std::uint32_t ReadBigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at)
    {
        // No bounds check here: callers make sure four bytes exist at the offset. Bytes 0, 0, 1,
        // 44 read as 300.
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    }

    // Width and height from the IHDR chunk, which must come first.
    inline std::optional<PngSize> ReadPngSize(const std::vector<std::uint8_t>& bytes)
    {
        // 24 bytes hold the 8-byte signature, the first chunk's length and type, and the width and
        // height; the type sits at 12 to 15, the width at 16 and the height at 20.
        if (!HasPngSignature(bytes) || bytes.size() < 24)
            return std::nullopt;
        if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR"))
            return std::nullopt;
        return PngSize{ReadBigEndian32(bytes, 16), ReadBigEndian32(bytes, 20)};
    }

    // The value of a filtered byte's predictor (PNG's Paeth function).
    inline int Paeth(int left, int up, int upLeft)
    {
        // Ties go to left, then up; for left 10, up 20, upLeft 15 the estimate is 15, the
        // distances are 5, 5 and 0, and upLeft wins.
        const int estimate = left + up - upLeft;
        const int toLeft = std::abs(estimate - left);
        const int toUp = std::abs(estimate - up);
        const int toUpLeft = std::abs(estimate - upLeft);
        if (toLeft <= toUp && toLeft <= toUpLeft)
            return left;
        return toUp <= toUpLeft ? up : upLeft;
    }

    // Number of pixels that are not fully transparent in a non-interlaced
    // 8-bit RGB or RGBA PNG (what a renderer writes), or nullopt when the
    // bytes are not such a PNG.
    inline std::optional<std::size_t> CountVisiblePixels(const std::vector<std::uint8_t>& png)
    {
        const std::optional<PngSize> size = ReadPngSize(png);
        // Byte 24 is the bit depth, 25 the colour type (2 RGB, 6 RGBA) and 28 the interlace
        // method; 29 bytes are needed to read it.
        if (!size || png.size() < 29 || png[24] != 8 || (png[25] != 2 && png[25] != 6) || png[28] != 0)
            return std::nullopt;
        const std::size_t channels = png[25] == 6 ? 4 : 3;
        std::vector<std::uint8_t> compressed;
        // Walks the chunks after the signature, each being length, type, body and CRC, hence
        // length + 12 bytes; CRCs are not checked.
        for (std::size_t at = 8; at + 12 <= png.size();)
        {
            const std::size_t length = ReadBigEndian32(png, at);
            // Written as a subtraction that the loop condition keeps from wrapping, this rejects a
            // chunk running past the end.
            if (length > png.size() - at - 12)
                return std::nullopt;
            if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT"))
                compressed.insert(compressed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
            at += length + 12;
        }
        const std::size_t stride = size->width * channels;
        // Each row is one filter byte plus its samples: a 3 by 2 RGBA picture needs (12 + 1) × 2 =
        // 26 bytes.
        std::vector<std::uint8_t> data((stride + 1) * size->height);
        uLongf inflatedSize = static_cast<uLongf>(data.size());
        // The inflated stream must fill this buffer exactly: a shorter one fails the size test,
        // and a longer one does not fit, so uncompress does not return Z_OK.
        if (uncompress(data.data(), &inflatedSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
            inflatedSize != data.size())
            return std::nullopt;

        // previous starts at zero because the row above the first row counts as zero in PNG
        // filtering.
        std::vector<std::uint8_t> previous(stride, 0), row(stride);
        std::size_t visible = 0;
        for (std::size_t y = 0; y < size->height; ++y)
        {
            const std::uint8_t* line = data.data() + y * (stride + 1);
            const std::uint8_t filter = line[0];
            for (std::size_t x = 0; x < stride; ++x)
            {
                // Neighbours are the same channel one pixel away, channels bytes back; before the
                // first pixel they count as zero.
                const int left = x >= channels ? row[x - channels] : 0;
                const int up = previous[x];
                const int upLeft = x >= channels ? previous[x - channels] : 0;
                int predictor = 0;
                switch (filter)
                {
                case 0: break;
                case 1: predictor = left; break;
                case 2: predictor = up; break;
                // Average sums in int, so two bytes do not wrap before halving.
                case 3: predictor = (left + up) / 2; break;
                case 4: predictor = Paeth(left, up, upLeft); break;
                default: return std::nullopt;
                }
                // The cast reduces the sum modulo 256, which is how PNG undoes a filter.
                row[x] = static_cast<std::uint8_t>(line[1 + x] + predictor);
            }
            // An RGB pixel always counts; an RGBA pixel counts when its alpha byte is not zero.
            for (std::size_t x = 0; x < size->width; ++x)
                if (channels == 3 || row[x * 4 + 3] != 0)
                    ++visible;
            previous.swap(row);
        }
        return visible;
    }

    // A PNG of one opaque colour.
    inline std::vector<std::uint8_t> MakeSolidPng(std::uint32_t width, std::uint32_t height)
    {
        std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // Each chunk is length, type, body and a CRC over type and body only, which is why the CRC
        // starts at typeAt.
        const auto appendChunk = [&png](const char* type, const std::vector<std::uint8_t>& body) {
            const auto append32 = [&png](std::uint32_t value) {
                for (int shift = 24; shift >= 0; shift -= 8)
                    png.push_back(static_cast<std::uint8_t>(value >> shift));
            };
            append32(static_cast<std::uint32_t>(body.size()));
            const std::size_t typeAt = png.size();
            png.insert(png.end(), type, type + 4);
            png.insert(png.end(), body.begin(), body.end());
            append32(static_cast<std::uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(body.size() + 4))));
        };
        // Bytes 10 to 12 stay zero: compression method, filter method and no interlacing.
        std::vector<std::uint8_t> header(13, 0);
        for (int i = 0; i < 4; ++i)
        {
            header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
        header[8] = 8; // bits per channel
        header[9] = 2; // RGB
        std::vector<std::uint8_t> rows;
        for (std::uint32_t y = 0; y < height; ++y)
        {
            rows.push_back(0); // no filter
            for (std::uint32_t x = 0; x < width; ++x)
                rows.insert(rows.end(), {0xFF, 0x00, 0x00});
        }
        // compressBound gives the worst-case size; the buffer is then cut to what compress wrote.
        uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
        std::vector<std::uint8_t> compressed(compressedSize);
        compress(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()));
        compressed.resize(compressedSize);
        appendChunk("IHDR", header);
        appendChunk("IDAT", compressed);
        appendChunk("IEND", {});
        return png;
    }
}
