/*
 * Checks FitRenderSize, which turns a fractional width and height into whole pixel dimensions or
 * rejects them. The cases show each side is rounded up and capped at 8192. The product is then
 * held within kMaxRenderPixels by scaling both sides down together. Every accepted size is checked
 * against that budget as well as against its expected value.
 */
#include "picture/SvgRenderer.h"

#include <gtest/gtest.h>

#include <limits>

namespace HtmlToIp::detail
{
    namespace
    {
        TEST(FitRenderSize, KeepsOrdinarySizesAndBoundsHostileOnes)
        {
            struct Case
            {
                double width;
                double height;
                int expectedWidth;
                int expectedHeight;
            };
            // Worked examples: 1e5 x 1 needs only the 8192 side cap. 12000 x 12000 caps to 8192 x
            // 8192, four times the budget, so both sides halve to 4096. 16384 x 4096 caps to 8192
            // x 4096 and halves to 8192 x 2048.
            const Case cases[] = {
                {20, 30, 20, 30},
                {20.2, 29.9, 21, 30}, // fractional coverage is rounded up
                {0.4, 0.4, 1, 1},
                {8192, 2048, 8192, 2048}, // exactly at both bounds
                {1e5, 1, 8192, 1},
                {1, 1e9, 1, 8192},
                {1e9, 1e9, 4096, 4096},
                {1e308, 1e308, 4096, 4096},
                {8192, 8192, 4096, 4096},
                {16384, 4096, 8192, 2048},
                {12000, 12000, 4096, 4096}, // pixel budget scales both sides
            };
            for (const Case& c : cases)
            {
                const std::optional<PixelSize> size = FitRenderSize(c.width, c.height);
                ASSERT_TRUE(size.has_value()) << c.width << "x" << c.height;
                EXPECT_EQ(size->width, c.expectedWidth) << c.width << "x" << c.height;
                EXPECT_EQ(size->height, c.expectedHeight) << c.width << "x" << c.height;
                EXPECT_LE(std::int64_t{size->width} * size->height, kMaxRenderPixels);
            }
        }

        TEST(FitRenderSize, RejectsSizesWithoutArea)
        {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            const double inf = std::numeric_limits<double>::infinity();
            // Zero, negative, NaN and infinite sides are rejected. The finite 1e308 case above is
            // accepted and bounded instead.
            const std::pair<double, double> cases[] = {{0, 10}, {10, 0}, {-5, 10}, {nan, 10}, {10, inf}};
            for (const auto& [width, height] : cases)
                EXPECT_FALSE(FitRenderSize(width, height).has_value()) << width << "x" << height;
        }
    }
}
