// Parts of a stream compressed apart by libdeflate, joined into one: whatever
// the data, the levels (0 stores, the others compress with their own block
// choices) and where it is cut, zlib must inflate the joined stream to the
// whole data and end exactly at its end.
#include "picture/DeflateParts.h"

#include <libdeflate.h>
#include <zlib.h>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        using Bytes = std::vector<std::uint8_t>;

        // Compresses data into a raw deflate stream with libdeflate at the given level. The buffer
        // is sized to libdeflate's bound and then shrunk to the bytes written, so a result of 0
        // leaves it empty.
        Bytes Compress(const Bytes& data, int level)
        {
            // The deleter frees the compressor on every return path.
            const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
                libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
            Bytes out(libdeflate_deflate_compress_bound(compressor.get(), data.size()));
            out.resize(libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), out.data(), out.size()));
            return out;
        }

        // The data a raw deflate stream holds; nullopt unless it ends exactly at the stream's end.
        std::optional<Bytes> Inflate(const Bytes& stream, std::size_t expectedSize)
        {
            z_stream z{};
            // Negative window bits select a raw stream, with no zlib header or trailer.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return std::nullopt;
            // The spare byte means a stream holding more than expected either fails to finish or
            // returns a longer result. It never returns one cut to the expected size.
            Bytes out(expectedSize + 1);
            // next_in takes a non-const pointer in zlib's default configuration, so the stream is
            // copied.
            Bytes input = stream;
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(input.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // Z_FINISH decodes in one call, since the whole input and output buffers are supplied.
            const int status = inflate(&z, Z_FINISH);
            // The stream must finish and consume every byte; a trailing byte leaves avail_in at 1.
            const bool whole = status == Z_STREAM_END && z.avail_in == 0;
            // total_out is the decoded length, so the spare byte drops away when the stream ended
            // at expectedSize.
            out.resize(z.total_out);
            inflateEnd(&z);
            if (!whole)
                return std::nullopt;
            return out;
        }

        // Data deflate stores (noise), compresses well (runs, repeats) or in between.
        rc::Gen<Bytes> GenData()
        {
            // Generates a list of runs, each with a kind from 0 to 2, a byte and a length from 1
            // to 4999, and expands them. Kind 0 repeats the byte. Kind 1 takes the top byte of a
            // linear congruential sequence. Kind 2 cycles through a 24-character phrase, shifting
            // each character up by one when the byte is odd.
            return rc::gen::map(
                rc::gen::container<std::vector<std::pair<int, std::pair<std::uint8_t, std::uint16_t>>>>(
                    rc::gen::pair(rc::gen::inRange(0, 3), rc::gen::pair(rc::gen::arbitrary<std::uint8_t>(),
                                                                        rc::gen::inRange<std::uint16_t>(1, 5000)))),
                [](const std::vector<std::pair<int, std::pair<std::uint8_t, std::uint16_t>>>& runs) {
                    Bytes data;
                    // The sequence restarts at the same seed for every generated value, so the
                    // same runs always expand to the same bytes when a case is shrunk or replayed.
                    std::uint32_t noise = 12345;
                    for (const auto& [kind, run] : runs)
                    {
                        const auto [byte, length] = run;
                        for (std::uint16_t i = 0; i < length; ++i)
                        {
                            // The sequence advances for every byte of every kind, so noise bytes
                            // depend on all the runs before them.
                            noise = noise * 1103515245u + 12345u;
                            if (kind == 0)
                                data.push_back(byte);
                            else if (kind == 1)
                                data.push_back(static_cast<std::uint8_t>(noise >> 24));
                            else
                                data.push_back(static_cast<std::uint8_t>("a table of words, again "[i % 24] + byte % 2));
                        }
                    }
                    return data;
                });
        }

        // Cuts the data at 0 to 3 random places and compresses each part at its own randomly drawn
        // level, then joins the streams. Every part but the last is opened with
        // OpenDeflateForNextPart so the next stream can follow it.
        RC_GTEST_PROP(DeflateParts, PartsJoinedInflateToTheWholeData, ())
        {
            const Bytes data = *GenData();
            const auto cuts = *rc::gen::container<std::vector<std::size_t>>(
                *rc::gen::inRange<std::size_t>(0, 4), rc::gen::inRange<std::size_t>(0, data.size() + 1));
            // Adding 0 and the size, then sorting, gives the part bounds, and repeated cuts make
            // empty parts. For example, size 10 with cuts 7, 3, 7 gives bounds 0, 3, 7, 7, 10 and
            // parts of 3, 4, 0 and 3 bytes.
            std::vector<std::size_t> bounds{0, data.size()};
            bounds.insert(bounds.end(), cuts.begin(), cuts.end());
            std::sort(bounds.begin(), bounds.end());

            Bytes joined;
            for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            {
                const Bytes part(data.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
                                 data.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1]));
                const int level = *rc::gen::element(0, 1, 2, 6, 12);
                const Bytes compressed = Compress(part, level);
                // Even an empty part must compress to a nonempty stream.
                RC_ASSERT(!compressed.empty());
                // begin records where this part's stream starts in the joined buffer.
                const std::size_t begin = joined.size();
                joined.insert(joined.end(), compressed.begin(), compressed.end());
                // The last part keeps its stream as it is, and that stream ends the joined one.
                if (i + 2 < bounds.size())
                {
                    // A nonzero result is the new length of this part's stream, counted from
                    // begin. The buffer is cut there before the next part is appended.
                    const std::size_t opened = OpenDeflateForNextPart(joined, begin, compressed.size());
                    RC_ASSERT(opened != 0u);
                    joined.resize(begin + opened);
                }
            }
            // Inflate demands the exact size and no leftover bytes, so a join that loses or adds
            // data fails.
            const std::optional<Bytes> inflated = Inflate(joined, data.size());
            RC_ASSERT(inflated.has_value());
            RC_ASSERT(*inflated == data);
        }

        // Decoders skip the bits after a stream's end, and so may whoever
        // wrote it: the stored block that follows must not inherit them.
        TEST(DeflateParts, PaddingBitsAfterTheLastBlockAreCleared)
        {
            // A 27-character phrase is repeated to 3000 bytes. Parts of 1000 to 1039 bytes move
            // where the stream's last bit falls within its final byte.
            Bytes text;
            for (int i = 0; i < 3000; ++i)
                text.push_back(static_cast<std::uint8_t>("sections and their records "[i % 27]));
            int padded = 0;
            // 4 levels times 40 lengths give 160 streams; only those with spare bits after the end
            // are used.
            for (int level : {1, 2, 6, 12})
                for (std::size_t length = 1000; length < 1040; ++length)
                {
                    const Bytes part(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
                    Bytes first = Compress(part, level);
                    // Which high bits are padding, zlib tells: set them all.
                    Bytes probe = first;
                    probe.back() |= 0x80;
                    if (Inflate(probe, length) != part)
                        continue; // the last bit is the stream's own
                    // From the top bit down, each bit that leaves the decoded part unchanged is
                    // set for good, so all padding bits end up set.
                    for (std::uint8_t bit = 0x80; bit != 0; bit >>= 1)
                    {
                        Bytes candidate = first;
                        candidate.back() |= bit;
                        if (Inflate(candidate, length) == part)
                            first.back() |= bit;
                    }
                    // padded counts the streams that reached the join with their padding set.
                    ++padded;
                    // A separate stream of the first 100 bytes is appended after the opened first
                    // part. The whole must inflate to the part followed by those bytes.
                    const Bytes rest = Compress(Bytes(text.begin(), text.begin() + 100), level);
                    const std::size_t opened = OpenDeflateForNextPart(first, 0, first.size());
                    ASSERT_NE(opened, 0u);
                    first.resize(opened);
                    first.insert(first.end(), rest.begin(), rest.end());
                    Bytes whole = part;
                    whole.insert(whole.end(), text.begin(), text.begin() + 100);
                    EXPECT_EQ(Inflate(first, whole.size()), whole) << "level " << level << ", " << length << " bytes";
                }
            // Requiring more than 20 such streams keeps the test from passing on too few padded
            // cases.
            EXPECT_GT(padded, 20);
        }

        TEST(DeflateParts, RefusesWhatIsNotOneWholeStream)
        {
            // Mostly 'x', with every seventh byte replaced by a letter from a cycle of 13.
            Bytes text(5000, 'x');
            for (std::size_t i = 0; i < text.size(); i += 7)
                text[i] = static_cast<std::uint8_t>('a' + i % 13);
            const Bytes stream = Compress(text, 6);
            struct Case
            {
                const char* name;
                Bytes data;
            };
            // Refused inputs: nothing, a stream missing its last 3 bytes, one extra zero byte
            // after the end, and 64 bytes of 0xFF.
            Bytes truncated(stream.begin(), stream.end() - 3);
            Bytes trailing = stream;
            trailing.push_back(0);
            Bytes garbage(64, 0xFF);
            const Case cases[] = {{"empty", {}}, {"truncated", truncated}, {"trailing byte", trailing}, {"garbage", garbage}};
            for (const Case& c : cases)
            {
                Bytes out = c.data;
                EXPECT_EQ(OpenDeflateForNextPart(out, 0, out.size()), 0u) << c.name;
                // A refused call must return 0 and also leave the buffer as it was.
                EXPECT_EQ(out, c.data) << c.name;
            }
        }
    }
}
