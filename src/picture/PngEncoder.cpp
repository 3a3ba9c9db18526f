#include "picture/PngEncoder.h"

#include "picture/DeflateParts.h"
#include "common/HelperThread.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <utility>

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
                // A whole row at a time, without an early exit, so that the
                // compiler can use vector instructions.
                const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
                std::uint32_t all = 0xFFFFFFFFu;
                for (int x = 0; x < width; ++x)
                    all &= PixelAt(row, x);
                if ((all >> 24) != 0xFF)
                    return false;
            }
            return true;
        }

        // One row as PNG samples: R G B, or R G B A unpremultiplied.
        template <bool opaque>
        void ConvertRow(const unsigned char* __restrict row, int width, std::uint8_t* __restrict out)
        {
            for (int x = 0; x < width; ++x)
            {
                const std::uint32_t pixel = PixelAt(row, x);
                const std::uint8_t r = static_cast<std::uint8_t>(pixel >> 16);
                const std::uint8_t g = static_cast<std::uint8_t>(pixel >> 8);
                const std::uint8_t b = static_cast<std::uint8_t>(pixel);
                if constexpr (opaque)
                {
                    *out++ = r;
                    *out++ = g;
                    *out++ = b;
                }
                else
                {
                    const std::uint8_t a = static_cast<std::uint8_t>(pixel >> 24);
                    // Most pixels of a drawing are opaque or fully transparent.
                    if (a == 0xFF)
                    {
                        *out++ = r;
                        *out++ = g;
                        *out++ = b;
                    }
                    else if (a == 0) // every channel 0, as cairo writes it
                    {
                        *out++ = 0;
                        *out++ = 0;
                        *out++ = 0;
                    }
                    else
                    {
                        const auto& unpremultiply = kUnpremultiply[a];
                        *out++ = unpremultiply[r];
                        *out++ = unpremultiply[g];
                        *out++ = unpremultiply[b];
                    }
                    *out++ = a;
                }
            }
        }

        std::uint64_t Load64(const std::uint8_t* at)
        {
            std::uint64_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }

        // Each sample less the sample one pixel to its left ("sub"), eight
        // bytes at a time: the eight subtractions modulo 256 in one word.
        template <std::size_t channels>
        void SubFilter(const std::uint8_t* __restrict from, std::size_t count, std::uint8_t* __restrict to)
        {
            constexpr std::uint64_t kHigh = 0x8080808080808080u;
            std::size_t i = 0;
            for (; i < channels && i < count; ++i)
                to[i] = from[i];
            for (; i + 8 <= count; i += 8)
            {
                const std::uint64_t x = Load64(from + i);
                const std::uint64_t y = Load64(from + i - channels);
                const std::uint64_t difference = ((x | kHigh) - (y & ~kHigh)) ^ ((x ^ ~y) & kHigh);
                std::memcpy(to + i, &difference, sizeof difference);
            }
            for (; i < count; ++i)
                to[i] = static_cast<std::uint8_t>(from[i] - from[i - channels]);
        }

        enum Filter : std::uint8_t
        {
            kFilterNone = 0,
            kFilterSub = 1
        };

        // The pixels' layout and the scanlines' size.
        struct Layout
        {
            const unsigned char* data;
            int width;
            int stride;
            bool opaque;
            std::size_t rowBytes; // samples per row, without the filter type
        };

        void ConvertRow(const Layout& layout, int y, std::uint8_t* out)
        {
            const unsigned char* row = layout.data + static_cast<std::ptrdiff_t>(y) * layout.stride;
            if (layout.opaque)
                ConvertRow<true>(row, layout.width, out);
            else
                ConvertRow<false>(row, layout.width, out);
        }

        void SubFilter(const Layout& layout, const std::uint8_t* from, std::uint8_t* to)
        {
            if (layout.opaque)
                SubFilter<3>(from, layout.rowBytes, to);
            else
                SubFilter<4>(from, layout.rowBytes, to);
        }

        struct CompressorFree
        {
            void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
        };
        using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

        // libdeflate's levels, chosen by measurement against cairo's writer
        // (zlib level 6 after libpng's adaptive filters) on rendered drawings
        // (bench/picture): level 2 compresses flat colours and gradients
        // alike within a few percent of its size, and flat colours as fast
        // as level 1 but smaller; the sample that picks the filter is
        // compressed at level 1.
        constexpr int kSampleLevel = 1;
        constexpr int kLevel = 2;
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

        // Buffers kept from one picture to the next on a thread: a large
        // picture's buffers, freshly allocated, cost more in page faults and
        // zero-filling than the compression of their content. Only buffers
        // up to kKeptBytes stay, so that one huge picture does not hold its
        // memory for the thread's life.
        struct Workspace
        {
            std::vector<std::uint8_t> lines;
            std::vector<std::uint8_t> noneSample;
            std::vector<std::uint8_t> subSample;
            std::vector<std::uint8_t> rowBuffer;
            std::vector<std::uint8_t> zlib;      // size only grows: never zero-filled twice
            std::vector<std::uint8_t> zlibOther; // the sample that lost
            // The second part of a picture compressed in two (CompressInTwoParts).
            std::vector<std::uint8_t> partLines;
            std::vector<std::uint8_t> partRowBuffer;
            std::vector<std::uint8_t> partDeflate;
            // The compressors only the helper thread uses.
            std::array<Compressor, kMaxLevel + 1> helperCompressors;

            libdeflate_compressor* HelperCompressor(int level)
            {
                Compressor& slot = helperCompressors[static_cast<std::size_t>(level)];
                if (!slot)
                    slot.reset(libdeflate_alloc_compressor(level));
                return slot.get();
            }

            // The thread that compresses the second part, kept for the
            // caller's life.
            HelperThread helper;

            static constexpr std::size_t kKeptBytes = 8u << 20;

            void Trim()
            {
                for (std::vector<std::uint8_t>* buffer :
                     {&lines, &noneSample, &subSample, &rowBuffer, &zlib, &zlibOther, &partLines, &partRowBuffer, &partDeflate})
                    if (buffer->capacity() > kKeptBytes)
                        std::vector<std::uint8_t>().swap(*buffer);
            }
        };

        Workspace& ThreadWorkspace()
        {
            thread_local Workspace workspace;
            return workspace;
        }

        // Runs here on this thread while besides runs on the workspace's
        // helper thread; when no thread can be started, besides runs here
        // afterwards. An exception of either (std::bad_alloc) comes out once
        // both are done.
        template <typename Here, typename Besides>
        void AtOnce(Workspace& workspace, Here here, Besides besides)
        {
            struct Job
            {
                Besides& besides;
                std::exception_ptr failure;

                static void Run(void* context) noexcept
                {
                    auto& job = *static_cast<Job*>(context);
                    try
                    {
                        job.besides();
                    }
                    catch (...)
                    {
                        job.failure = std::current_exception();
                    }
                }
            } job{besides, nullptr};
            const bool started = workspace.helper.Start(&Job::Run, &job);
            {
                // Waits for the helper however here ends, an exception included.
                struct Wait
                {
                    HelperThread* helper;
                    ~Wait()
                    {
                        if (helper != nullptr)
                            helper->Wait();
                    }
                } wait{started ? &workspace.helper : nullptr};
                here();
            }
            if (!started)
                Job::Run(&job);
            if (job.failure)
                std::rethrow_exception(job.failure);
        }

        // Compresses input as a zlib stream into out (grown as needed, never
        // shrunk) and gives the stream's size; 0 when no compressor could be had.
        std::size_t Zlib(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& input,
                         std::vector<std::uint8_t>& out)
        {
            if (compressor == nullptr)
                return 0;
            const std::size_t bound = libdeflate_zlib_compress_bound(compressor, input.size());
            if (out.size() < bound)
                out.resize(bound);
            // The bound always suffices: the size is never 0.
            return libdeflate_zlib_compress(compressor, input.data(), input.size(), out.data(), out.size());
        }

        void PutBigEndian(std::uint8_t* at, std::uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }

        void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
        {
            out.resize(out.size() + 4);
            PutBigEndian(out.data() + out.size() - 4, value);
        }

        // Closes the chunk whose length field starts at chunkStart: its length and CRC.
        void FinishChunk(std::vector<std::uint8_t>& out, std::size_t chunkStart)
        {
            PutBigEndian(out.data() + chunkStart, static_cast<std::uint32_t>(out.size() - chunkStart - 8));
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

        // A picture of at most this many rows is compressed both ways whole.
        constexpr int kSmallPictureRows = 64;
        // Of a larger picture, every this many rows make the sample.
        constexpr int kSampleStep = 16;

        // The rows y = 0, step, 2 step... as scanlines, each led by its
        // filter type: unfiltered into plain, and when sub is given, also
        // filtered with "sub" into sub.
        void Scanlines(const Layout& layout, int height, int step, std::vector<std::uint8_t>& plain,
                       std::vector<std::uint8_t>* sub)
        {
            const std::size_t lineBytes = layout.rowBytes + 1;
            const std::size_t lines = static_cast<std::size_t>((height + step - 1) / step);
            plain.resize(lineBytes * lines);
            if (sub != nullptr)
                sub->resize(lineBytes * lines);
            for (std::size_t i = 0; i < lines; ++i)
            {
                std::uint8_t* line = plain.data() + i * lineBytes;
                line[0] = kFilterNone;
                ConvertRow(layout, static_cast<int>(i) * step, line + 1);
                if (sub != nullptr)
                {
                    std::uint8_t* filtered = sub->data() + i * lineBytes;
                    filtered[0] = kFilterSub;
                    SubFilter(layout, line + 1, filtered + 1);
                }
            }
        }

        // Rows [begin, end) as scanlines, all filtered one way ("sub" through
        // one row's buffer, or none).
        void WholeScanlines(const Layout& layout, int begin, int end, bool sub, std::vector<std::uint8_t>& rowBuffer,
                            std::vector<std::uint8_t>& out)
        {
            const std::size_t lineBytes = layout.rowBytes + 1;
            out.resize(lineBytes * static_cast<std::size_t>(end - begin));
            if (sub)
                rowBuffer.resize(layout.rowBytes);
            std::uint8_t* line = out.data();
            for (int y = begin; y < end; ++y, line += lineBytes)
            {
                if (!sub)
                {
                    line[0] = kFilterNone;
                    ConvertRow(layout, y, line + 1);
                    continue;
                }
                ConvertRow(layout, y, rowBuffer.data());
                line[0] = kFilterSub;
                SubFilter(layout, rowBuffer.data(), line + 1);
            }
        }

        // A part of a zlib stream: raw deflate data ending in a final block,
        // and the Adler-32 checksum of what it holds.
        struct DeflatePart
        {
            std::size_t size = 0; // 0: no compressor could be had
            std::uint32_t adler = 1;
            std::size_t rawBytes = 0;
        };

        // Compresses a part's scanlines as raw deflate into out, from offset on.
        DeflatePart CompressPart(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& lines,
                                 std::vector<std::uint8_t>& out, std::size_t offset)
        {
            DeflatePart part;
            part.rawBytes = lines.size();
            part.adler = libdeflate_adler32(1, lines.data(), lines.size());
            if (compressor == nullptr)
                return part;
            const std::size_t bound = offset + libdeflate_deflate_compress_bound(compressor, lines.size());
            if (out.size() < bound)
                out.resize(bound);
            part.size = libdeflate_deflate_compress(compressor, lines.data(), lines.size(), out.data() + offset,
                                                    out.size() - offset);
            return part;
        }

        // A zlib stream's two-byte header for deflate with a 32 KiB window,
        // the level told as zlib's "fast".
        void WriteZlibHeader(std::uint8_t* at)
        {
            constexpr unsigned kMethodAndWindow = 0x78;
            constexpr unsigned kFastLevel = 1u << 6;
            at[0] = kMethodAndWindow;
            at[1] = static_cast<std::uint8_t>(kFastLevel + 31 - (kMethodAndWindow * 256 + kFastLevel) % 31);
        }

        // A picture of at least this many bytes of scanlines is compressed
        // in two parts at once when the machine has a second core. Handing
        // a job to the kept helper thread costs some microseconds; a 256x256
        // icon (257 KiB) took 0.48-0.51 ms instead of 0.57-0.59 in one part.
        constexpr std::size_t kTwoPartBytes = 128 * 1024;

        // The first two fifths of the rows are the first part: the thread
        // that compresses it then also inflates it once more to find its
        // last block, at about half the cost per byte of compressing it, so
        // both threads finish at about the same time (of splits at 30 to 50 %
        // of the rows, 40 % was the fastest).
        constexpr int kFirstPartFifths = 2;

        bool WorthTwoParts(const Layout& layout, int height)
        {
            static const bool severalCores = std::thread::hardware_concurrency() >= 2;
            return severalCores && height >= 2 &&
                   (layout.rowBytes + 1) * static_cast<std::size_t>(height) >= kTwoPartBytes;
        }

        // Compresses all rows, filtered one way, as a zlib stream into
        // workspace.zlib in two parts: the first on this thread, the second
        // at the same time on the helper thread (on this one after the
        // first when no thread can be started). Each part is raw deflate of
        // its own; the first is opened for the second to follow (a zlib
        // stream may hold any number of blocks), and the checksum is the two
        // parts' combined. The stream's size; 0 when no compressor could be
        // had or the parts could not be joined. Throws only std::bad_alloc.
        std::size_t CompressInTwoParts(const Layout& layout, int height, bool sub, Workspace& workspace)
        {
            const int split = std::max(1, height * kFirstPartFifths / 5);
            constexpr std::size_t kHeaderBytes = 2;
            DeflatePart first;
            std::size_t firstSize = 0;
            DeflatePart second;
            AtOnce(
                workspace,
                [&] {
                    WholeScanlines(layout, 0, split, sub, workspace.rowBuffer, workspace.lines);
                    first = CompressPart(CompressorFor(kLevel), workspace.lines, workspace.zlib, kHeaderBytes);
                    if (first.size != 0)
                        firstSize = OpenDeflateForNextPart(workspace.zlib, kHeaderBytes, first.size);
                },
                [&] {
                    WholeScanlines(layout, split, height, sub, workspace.partRowBuffer, workspace.partLines);
                    second = CompressPart(workspace.HelperCompressor(kLevel), workspace.partLines,
                                          workspace.partDeflate, 0);
                });
            if (firstSize == 0 || second.size == 0)
                return 0;

            const std::size_t total = kHeaderBytes + firstSize + second.size + 4;
            if (workspace.zlib.size() < total)
                workspace.zlib.resize(total);
            std::uint8_t* out = workspace.zlib.data();
            WriteZlibHeader(out);
            std::memcpy(out + kHeaderBytes + firstSize, workspace.partDeflate.data(), second.size);
            PutBigEndian(out + total - 4, static_cast<std::uint32_t>(adler32_combine(
                                              first.adler, second.adler, static_cast<z_off_t>(second.rawBytes))));
            return total;
        }

        // Compresses the scanlines into workspace.zlib and gives the
        // stream's size. Which filter suits the picture decides: flat
        // colours, which most drawings are made of, compress best unfiltered
        // (a run repeats byte for byte), gradients only after the "sub"
        // filter. A small picture is compressed both ways and the smaller
        // kept; of a larger one, a sample of rows is compressed both ways at
        // the fastest level. 0 when no compressor could be had.
        std::size_t CompressScanlines(const Layout& layout, int height, Workspace& workspace)
        {
            const bool small = height <= kSmallPictureRows;
            const bool twoParts = !small && WorthTwoParts(layout, height);
            Scanlines(layout, height, small ? 1 : kSampleStep, workspace.noneSample, &workspace.subSample);
            std::size_t noneSize = 0;
            std::size_t subSize = 0;
            const auto compressNone = [&] {
                noneSize = Zlib(twoParts ? workspace.HelperCompressor(kSampleLevel) : CompressorFor(kSampleLevel),
                                workspace.noneSample, workspace.zlibOther);
            };
            const auto compressSub = [&] {
                subSize = Zlib(CompressorFor(kSampleLevel), workspace.subSample, workspace.zlib);
            };
            if (twoParts)
            {
                AtOnce(workspace, compressSub, compressNone);
            }
            else
            {
                compressNone();
                compressSub();
            }
            if (noneSize == 0 || subSize == 0)
                return 0;
            const bool subWins = subSize < noneSize;
            if (small)
            {
                if (!subWins)
                    std::swap(workspace.zlib, workspace.zlibOther);
                return subWins ? subSize : noneSize;
            }
            if (twoParts)
                if (const std::size_t size = CompressInTwoParts(layout, height, subWins, workspace); size != 0)
                    return size;
            WholeScanlines(layout, 0, height, subWins, workspace.rowBuffer, workspace.lines);
            return Zlib(CompressorFor(kLevel), workspace.lines, workspace.zlib);
        }
    }

    Result<std::vector<std::uint8_t>> EncodeArgb32AsPng(const unsigned char* data, int width, int height, int stride)
    {
        if (width <= 0 || height <= 0)
            return Error{ErrorKind::InvalidArgument, L"A PNG needs a width and a height of at least one pixel", {}};
        const bool opaque = IsOpaque(data, width, height, stride);
        const std::size_t channels = opaque ? 3 : 4;
        const Layout layout{data, width, stride, opaque, static_cast<std::size_t>(width) * channels};
        Workspace& workspace = ThreadWorkspace();
        struct TrimAfterwards
        {
            Workspace& workspace;
            ~TrimAfterwards() { workspace.Trim(); }
        } trim{workspace};
        const std::size_t compressedSize = CompressScanlines(layout, height, workspace);
        if (compressedSize == 0)
            return Error::OutOfMemory();
        const std::uint8_t* compressed = workspace.zlib.data();

        static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // Signature, three chunks of 12 bytes besides their data, 13 of IHDR data.
        std::vector<std::uint8_t> png;
        png.reserve(sizeof kSignature + 3 * 12 + 13 + compressedSize);
        png.assign(std::begin(kSignature), std::end(kSignature));
        const std::size_t header = StartChunk(png, "IHDR");
        AppendBigEndian(png, static_cast<std::uint32_t>(width));
        AppendBigEndian(png, static_cast<std::uint32_t>(height));
        png.push_back(8);                  // bits per sample
        png.push_back(opaque ? 2 : 6);     // colour type: RGB, or RGB with alpha
        png.insert(png.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace
        FinishChunk(png, header);

        const std::size_t pixels = StartChunk(png, "IDAT");
        png.insert(png.end(), compressed, compressed + compressedSize);
        FinishChunk(png, pixels);
        FinishChunk(png, StartChunk(png, "IEND"));
        return png;
    }
}
