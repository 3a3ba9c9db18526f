#pragma once
// PNG encoding of rendered pictures with libdeflate: cairo's ARGB32 pixels
// (premultiplied alpha, one native-endian 32-bit word per pixel) as a PNG that
// decodes to exactly the pixels cairo's own PNG writer gives (colours
// unpremultiplied the same way; RGB when every pixel is opaque, else RGBA),
// several times faster and about as small (bench/picture, docs/pictures.md).

#include "common/Result.h"

#include <cstdint>
#include <vector>

namespace HtmlToIp::detail
{
    // data holds height rows of width pixels, stride bytes apart.
    // InvalidArgument for a side of less than one pixel, OutOfMemory when the
    // compressor cannot be had. Throws only std::bad_alloc.
    Result<std::vector<std::uint8_t>> EncodeArgb32AsPng(const unsigned char* data, int width, int height, int stride);
}
