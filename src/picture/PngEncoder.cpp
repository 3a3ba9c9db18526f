#include "picture/PngEncoder.h"

#include <libdeflate.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace HtmlToIp::detail
{
    namespace
    {
        // Unpremultiplied channel by [alpha][premultiplied channel], rounded
        // as cairo's PNG writer rounds: (c * 255 + a / 2) / a, kept to 8 bits.
        using UnpremultiplyTable = std::array<std::array<std::uint8_t, 256>, 256>;
        constexpr UnpremultiplyTable MakeUnpremultiplyTable()
        {
            UnpremultiplyTable table{};
            for (unsigned a = 1; a < 256; ++a)
                for (unsigned c = 0; c < 256; ++c)
                    table[a][c] = static_cast<std::uint8_t>((c * 255 + a / 2) / a);
            return table;
        }
        constexpr UnpremultiplyTable kUnpremultiply = MakeUnpremultiplyTable();

        std::uint32_t PixelAt(const unsigned char* row, int x)
        {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, sizeof pixel);
            return pixel;
        }

        bool IsOpaque(const unsigned char* data, int width, int height, int stride)
        {
            for (int y = 0; y < height; ++y)
            {
                const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
                for (int x = 0; x < width; ++x)
                    if ((PixelAt(row, x) >> 24) != 0xFF)
                        return false;
            }
            return true;
        }

        // One row as PNG samples: R G B, or R G B A unpremultiplied.
        void ConvertRow(const unsigned char* row, int width, bool opaque, std::uint8_t* out)
        {
            for (int x = 0; x < width; ++x)
            {
                const std::uint32_t pixel = PixelAt(row, x);
                const std::uint8_t r = static_cast<std::uint8_t>(pixel >> 16);
                const std::uint8_t g = static_cast<std::uint8_t>(pixel >> 8);
                const std::uint8_t b = static_cast<std::uint8_t>(pixel);
                if (opaque)
                {
                    *out++ = r;
                    *out++ = g;
                    *out++ = b;
                    continue;
                }
                const std::uint8_t a = static_cast<std::uint8_t>(pixel >> 24);
                const auto& unpremultiply = kUnpremultiply[a]; // for alpha 0 every channel maps to 0, as cairo writes it
                *out++ = unpremultiply[r];
                *out++ = unpremultiply[g];
                *out++ = unpremultiply[b];
                *out++ = a;
            }
        }

        enum Filter : std::uint8_t
        {
            kFilterNone = 0,
            kFilterSub = 1
        };

        // The image's scanlines, unfiltered, each led by its filter type.
        std::vector<std::uint8_t> Scanlines(const unsigned char* data, int width, int height, int stride, bool opaque,
                                            std::size_t rowBytes)
        {
            std::vector<std::uint8_t> lines((rowBytes + 1) * static_cast<std::size_t>(height));
            std::uint8_t* out = lines.data();
            for (int y = 0; y < height; ++y, out += rowBytes + 1)
            {
                out[0] = kFilterNone;
                ConvertRow(data + static_cast<std::ptrdiff_t>(y) * stride, width, opaque, out + 1);
            }
            return lines;
        }

        // Filters one scanline (its type byte first) with "sub": each byte
        // less the byte of the pixel to its left.
        void FilterSub(std::uint8_t* line, std::size_t rowBytes, std::size_t channels)
        {
            line[0] = kFilterSub;
            std::uint8_t* samples = line + 1;
            for (std::size_t i = rowBytes; i-- > channels;)
                samples[i] = static_cast<std::uint8_t>(samples[i] - samples[i - channels]);
        }

        struct CompressorFree
        {
            void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
        };
        using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

        // libdeflate's levels, chosen by measurement against cairo's writer
        // (zlib level 6 after libpng's adaptive filters) on rendered
        // drawings (bench/picture): unfiltered pictures (flat colours) at the
        // fastest level are five times as fast and smaller; filtered ones
        // (gradients) need level 2 to stay within a few percent of its size.
        constexpr int kSampleLevel = 1;
        constexpr int kUnfilteredLevel = 1;
        constexpr int kFilteredLevel = 2;
        constexpr int kMaxLevel = 2;

        // One compressor per level and thread, kept: setting one up costs
        // more than compressing a small icon.
        libdeflate_compressor* CompressorFor(int level)
        {
            thread_local std::array<Compressor, kMaxLevel + 1> compressors;
            Compressor& slot = compressors[static_cast<std::size_t>(level)];
            if (!slot)
                slot.reset(libdeflate_alloc_compressor(level));
            return slot.get();
        }

        // Appends a zlib stream of input; false when the compressor could not be had.
        bool AppendZlib(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& input, int level)
        {
            libdeflate_compressor* compressor = CompressorFor(level);
            if (compressor == nullptr)
                return false;
            const std::size_t start = out.size();
            out.resize(start + libdeflate_zlib_compress_bound(compressor, input.size()));
            const std::size_t written =
                libdeflate_zlib_compress(compressor, input.data(), input.size(), out.data() + start, out.size() - start);
            out.resize(start + written); // the bound always suffices: written is never 0
            return true;
        }

        void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<std::uint8_t>(value >> shift));
        }

        // Closes the chunk whose length field starts at chunkStart: its length and CRC.
        void FinishChunk(std::vector<std::uint8_t>& out, std::size_t chunkStart)
        {
            const auto length = static_cast<std::uint32_t>(out.size() - chunkStart - 8);
            for (int i = 0; i < 4; ++i)
                out[chunkStart + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
            const std::uint32_t crc = libdeflate_crc32(0, out.data() + chunkStart + 4, out.size() - chunkStart - 4);
            AppendBigEndian(out, crc);
        }

        std::size_t StartChunk(std::vector<std::uint8_t>& out, const char (&type)[5])
        {
            const std::size_t start = out.size();
            out.insert(out.end(), 4, 0);
            out.insert(out.end(), type, type + 4);
            return start;
        }

        void FilterAllSub(std::vector<std::uint8_t>& lines, std::size_t rowBytes, std::size_t channels)
        {
            for (std::size_t at = 0; at < lines.size(); at += rowBytes + 1)
                FilterSub(lines.data() + at, rowBytes, channels);
        }

        // A picture of at most this many rows is compressed both ways whole.
        constexpr std::size_t kSmallPictureRows = 64;
        // Of a larger picture, every this many rows make the sample.
        constexpr std::size_t kSampleStep = 8;

        // The compressed scanlines. Which filter suits the picture decides:
        // flat colours, which most drawings are made of, compress best
        // unfiltered (a run repeats byte for byte), gradients only after the
        // "sub" filter. A small picture is compressed both ways and the
        // smaller kept; of a larger one, a sample of rows is compressed both
        // ways at the fastest level. Nullopt when no compressor could be had.
        std::optional<std::vector<std::uint8_t>> CompressScanlines(std::vector<std::uint8_t> lines, std::size_t rowBytes,
                                                                   std::size_t channels)
        {
            const std::size_t lineBytes = rowBytes + 1;
            const std::size_t rows = lines.size() / lineBytes;
            std::vector<std::uint8_t> none;
            if (rows <= kSmallPictureRows)
                none = lines;
            else
                for (std::size_t row = 0; row < rows; row += kSampleStep)
                    none.insert(none.end(), lines.begin() + static_cast<std::ptrdiff_t>(row * lineBytes),
                                lines.begin() + static_cast<std::ptrdiff_t>((row + 1) * lineBytes));
            std::vector<std::uint8_t> sub = none;
            FilterAllSub(sub, rowBytes, channels);
            std::vector<std::uint8_t> noneZlib;
            std::vector<std::uint8_t> subZlib;
            if (!AppendZlib(noneZlib, none, kSampleLevel) || !AppendZlib(subZlib, sub, kSampleLevel))
                return std::nullopt;
            const bool subWins = subZlib.size() < noneZlib.size();
            if (rows <= kSmallPictureRows)
                return subWins ? std::move(subZlib) : std::move(noneZlib);

            if (subWins)
                FilterAllSub(lines, rowBytes, channels);
            std::vector<std::uint8_t> compressed;
            if (!AppendZlib(compressed, lines, subWins ? kFilteredLevel : kUnfilteredLevel))
                return std::nullopt;
            return compressed;
        }
    }

    Result<std::vector<std::uint8_t>> EncodeArgb32AsPng(const unsigned char* data, int width, int height, int stride)
    {
        if (width <= 0 || height <= 0)
            return Error{ErrorKind::InvalidArgument, L"A PNG needs a width and a height of at least one pixel", {}};
        const bool opaque = IsOpaque(data, width, height, stride);
        const std::size_t channels = opaque ? 3 : 4;
        const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
        const std::optional<std::vector<std::uint8_t>> compressed =
            CompressScanlines(Scanlines(data, width, height, stride, opaque, rowBytes), rowBytes, channels);
        if (!compressed)
            return Error::OutOfMemory();

        static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<std::uint8_t> png(std::begin(kSignature), std::end(kSignature));
        const std::size_t header = StartChunk(png, "IHDR");
        AppendBigEndian(png, static_cast<std::uint32_t>(width));
        AppendBigEndian(png, static_cast<std::uint32_t>(height));
        png.push_back(8);                  // bits per sample
        png.push_back(opaque ? 2 : 6);     // colour type: RGB, or RGB with alpha
        png.insert(png.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace
        FinishChunk(png, header);

        const std::size_t pixels = StartChunk(png, "IDAT");
        png.insert(png.end(), compressed->begin(), compressed->end());
        FinishChunk(png, pixels);
        FinishChunk(png, StartChunk(png, "IEND"));
        return png;
    }
}
