#pragma once
// Renders SVG to PNG with librsvg and cairo. The SVG is loaded without a base
// location, so it can reach no file or network resource (data: URLs inside it
// still work). The picture's pixel size is bounded so that a hostile width or
// height cannot exhaust memory.

#include "common/Result.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    // At most this many pixels per side, and at most kMaxRenderPixels in all
    // (64 MiB of 32-bit pixels). A larger picture is scaled down to fit, with
    // its aspect ratio kept.
    inline constexpr int kMaxRenderSide = 8192;
    inline constexpr std::int64_t kMaxRenderPixels = std::int64_t{4096} * 4096;

    // Size of an SVG without width and height or a viewBox to take them from:
    // the default size of a replaced element in CSS.
    inline constexpr double kDefaultSvgWidth = 300.0;
    inline constexpr double kDefaultSvgHeight = 150.0;

    struct PixelSize
    {
        int width = 0;
        int height = 0;
    };

    // The pixel size for a picture whose natural size is width x height CSS
    // pixels: rounded up, at least 1, scaled down into the bounds above.
    // nullopt when either side is not a positive finite number.
    std::optional<PixelSize> FitRenderSize(double width, double height);

    // PNG bytes; ErrorKind::Malformed when the SVG cannot be loaded or
    // rendered, OutOfMemory when cairo ran out of it. dpi converts physical
    // units (mm, in, pt) to pixels.
    Result<std::vector<std::uint8_t>> RenderSvgToPng(std::string_view utf8Svg, double dpi);
}
