#pragma once
// Raw deflate streams compressed apart (on several threads at once) joined
// into one: a deflate stream may hold any number of blocks, but only its
// last may be marked final, and each block starts where the one before it
// ends, at any bit. libdeflate compresses whole streams only, so the final
// mark is found (by inflating with zlib) and taken back afterwards.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace HtmlToIp::detail
{
    // Makes the raw deflate stream in out[begin, begin + size) the first
    // part of a longer one: its last block is no longer the final one, and
    // an empty stored block after it ends the part on a byte boundary, where
    // the next part's blocks can start. The part's new size (out grows by
    // up to 5 bytes); 0, with out unchanged, when the data is not exactly
    // one whole raw deflate stream. Throws only std::bad_alloc.
    std::size_t OpenDeflateForNextPart(std::vector<std::uint8_t>& out, std::size_t begin, std::size_t size);
}
