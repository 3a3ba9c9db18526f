// Rendered pictures are reused when the same SVG comes again: a reused
// picture must be the one that SVG renders to, whatever came in between.
#include "picture/PictureDecoder.h"

#include "PngInspection.h"
#include "RequiresSvgRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        using PictureTestSupport::PngSize;
        using PictureTestSupport::ReadPngSize;

        std::wstring Square(int side, const wchar_t* unit = L"")
        {
            return L"<svg width=\"" + std::to_wstring(side) + unit + L"\" height=\"" + std::to_wstring(side) + unit +
                   L"\"><rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>";
        }

        TEST(RecentRenders, ARepeatedSvgGivesItsOwnPictureAgain)
        {
            HTMLTOIP_REQUIRE_SVG_RENDERER();
            const UnitMappings mappings;
            const PictureSettings at96{mappings, 96.0};
            const PictureSettings at192{mappings, 192.0};
            // More distinct pictures than are kept, then each again, twice over.
            std::vector<std::vector<std::uint8_t>> first;
            for (int side = 1; side <= 12; ++side)
                first.push_back(*DecodePictureText(Square(side), at96));
            for (int round = 0; round < 2; ++round)
                for (int side = 12; side >= 1; --side)
                {
                    const auto again = DecodePictureText(Square(side), at96);
                    ASSERT_TRUE(again);
                    EXPECT_EQ(*again, first[static_cast<std::size_t>(side - 1)]) << side;
                    EXPECT_EQ(ReadPngSize(*again), (PngSize{static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)}));
                }
            // The same markup at another resolution is another picture.
            EXPECT_EQ(ReadPngSize(*DecodePictureText(Square(1, L"in"), at96)), (PngSize{96, 96}));
            EXPECT_EQ(ReadPngSize(*DecodePictureText(Square(1, L"in"), at192)), (PngSize{192, 192}));
            EXPECT_EQ(ReadPngSize(*DecodePictureText(Square(1, L"in"), at96)), (PngSize{96, 96}));
        }
    }
}
