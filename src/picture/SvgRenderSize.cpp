// The pixel size a rendered SVG picture gets: the same for every renderer.
#include "picture/SvgRenderer.h"

#include <algorithm>
#include <cmath>

namespace HtmlToIp::detail
{
    std::optional<PixelSize> FitRenderSize(double width, double height)
    {
        if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
            return std::nullopt;
        double scale = 1.0;
        scale = std::min(scale, kMaxRenderSide / width);
        scale = std::min(scale, kMaxRenderSide / height);
        const double pixels = width * height; // may be inf for absurd sizes
        if (pixels > static_cast<double>(kMaxRenderPixels))
            scale = std::min(scale, std::sqrt(static_cast<double>(kMaxRenderPixels) / width) /
                                        std::sqrt(height));
        // A picture in its natural size is rounded up, to keep pixels of
        // fractional coverage; a scaled one is rounded down, to stay in bounds.
        const bool scaledDown = scale < 1.0;
        const auto side = [&](double length) {
            const double scaled = length * scale;
            const double rounded = scaledDown ? std::floor(scaled + 1e-6) : std::ceil(scaled - 1e-9);
            return static_cast<int>(std::clamp(rounded, 1.0, static_cast<double>(kMaxRenderSide)));
        };
        PixelSize size{side(width), side(height)};
        while (std::int64_t{size.width} * size.height > kMaxRenderPixels)
            --(size.width > size.height ? size.width : size.height);
        return size;
    }
}
