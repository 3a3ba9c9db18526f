// The picture parser through its public interface: data URLs and inline SVG
// in, encoded bytes or an error message out.

#include <HtmlToIp/PictureParser.h>

#include "PngInspection.h"
#include "common/Base64.h"
#include "RequiresSvgRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace
{
    using HtmlToIp::IpPicture;
    using HtmlToIp::PictureParser;
    using PictureTestSupport::PngSize;
    using namespace std::string_view_literals;

    // Builds a base64 data URL from raw bytes. Base64 digits are ASCII, so widening them one char
    // at a time is exact.
    std::wstring Base64DataUrl(const std::wstring& mediaType, const std::vector<std::uint8_t>& bytes)
    {
        const std::string digits = HtmlToIp::detail::EncodeBase64(bytes);
        return L"data:" + mediaType + L";base64," + std::wstring(digits.begin(), digits.end());
    }

    // The bytes of a text; used with sv literals so embedded zero bytes are kept.
    std::vector<std::uint8_t> Ascii(std::string_view text) { return {text.begin(), text.end()}; }

    // Bytes and no error, or an error and no bytes: never both, never neither.
    void ExpectConsistent(const IpPicture& picture)
    {
        // Exactly one of the two is empty.
        EXPECT_NE(picture.source.empty(), picture.errorMessage.empty());
        // The title is "Picture" both on success and on error.
        EXPECT_EQ(picture.title, L"Picture");
    }

    // Sizes convert to pixels at 96 per inch. 25.4mm is 96 px, and 10mm is 37.8 px, rounded up to
    // 38; 72pt and 2.54cm are both one inch. A viewBox alone gives the size, and with one side set
    // the viewBox's aspect gives the other: width 80 over 40×10 gives height 20. Height 5mm (18.9
    // px, shown as 19) over 20×10 gives width 38. Percent sizes count as absent, and with no size
    // at all the result is 300×150.
    TEST(PictureParser, RendersSvgAtItsSizeIn96Dpi)
    {
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        struct Case
        {
            const wchar_t* svg;
            PngSize expected;
        };
        const Case cases[] = {
            {L"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"30\"/>", {20, 30}},
            {L"<svg width=\"1in\" height=\"0.5in\"/>", {96, 48}},
            {L"<svg width=\"25.4mm\" height=\"10mm\"/>", {96, 38}}, // 37.8 px rounded up
            {L"<svg width=\"72pt\" height=\"2.54cm\"/>", {96, 96}},
            {L"<svg width=\"12.5px\" height=\"3\"/>", {13, 3}},
            // Without an absolute size: from the viewBox, else the CSS default.
            {L"<svg viewBox=\"0 0 40 10\"/>", {40, 10}},
            {L"<svg width=\"80\" viewBox=\"0 0 40 10\"/>", {80, 20}},
            {L"<svg height=\"5mm\" width=\"100%\" viewBox=\"-5 -5 20 10\"/>", {38, 19}},
            {L"<svg/>", {300, 150}},
            {L"<svg width=\"50%\" height=\"40\"/>", {300, 40}},
            // What an HTML document embeds: no xmlns, one pixel.
            {L"data:image/svg+xml;base64,PHN2ZyB3aWR0aD0iMSIgaGVpZ2h0PSIxIj48L3N2Zz4=", {1, 1}},
            {L"data:image/svg+xml,%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%22%20width%3D%2212%22%20height%3D%228%22%2F%3E",
             {12, 8}},
            {L"data:image/svg+xml;utf8,<svg width='12' height='8'><rect width='100%' height='100%'/><text>\u00e9</text></svg>",
             {12, 8}},
        };
        // One const parser serves every case, since Parse can be called on a const object.
        const PictureParser parser;
        for (const Case& c : cases)
        {
            const IpPicture picture = parser.Parse(c.svg);
            ExpectConsistent(picture);
            // ReadPngSize reads the dimensions that the output PNG declares.
            EXPECT_EQ(PictureTestSupport::ReadPngSize(picture.source), c.expected) << c.svg;
        }
    }

    TEST(PictureParser, RendersWhatTheSvgDraws)
    {
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        // The rect covers the left half, 5×10 = 50 of the 100 pixels.
        const IpPicture picture =
            PictureParser().Parse(L"<svg width=\"10\" height=\"10\"><rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"blue\"/></svg>");
        ASSERT_TRUE(picture.errorMessage.empty()) << picture.errorMessage;
        EXPECT_EQ(PictureTestSupport::CountVisiblePixels(picture.source), 50u);
    }

    // Raster data URLs come back byte for byte, whatever the case of the media type. image/jpg is
    // accepted beside image/jpeg, and percent-encoded bodies are decoded first.
    TEST(PictureParser, PassesRasterPicturesThroughUnchanged)
    {
        const std::vector<std::uint8_t> png = PictureTestSupport::MakeSolidPng(3, 2);
        // The sv suffix keeps the embedded zero bytes that a plain char pointer would stop at.
        const std::vector<std::uint8_t> gif = Ascii("GIF89a\x01\x00\x01\x00\x80\x00\x00;"sv);
        const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
        // Each URL is paired with a pointer to the bytes it must yield.
        const std::pair<std::wstring, const std::vector<std::uint8_t>*> cases[] = {
            {Base64DataUrl(L"image/png", png), &png},
            {Base64DataUrl(L"IMAGE/PNG", png), &png},
            {Base64DataUrl(L"image/gif", gif), &gif},
            {Base64DataUrl(L"image/jpeg", jpeg), &jpeg},
            {Base64DataUrl(L"image/jpg", jpeg), &jpeg},
            {L"data:image/gif,GIF89a%01%00%01%00%80%00%00;", &gif},
        };
        const PictureParser parser;
        for (const auto& [url, expected] : cases)
        {
            const IpPicture picture = parser.Parse(url);
            EXPECT_TRUE(picture.errorMessage.empty()) << url << ": " << picture.errorMessage;
            EXPECT_EQ(picture.source, *expected) << url;
        }
    }

    // Failures leave source empty and put the cause in errorMessage. Causes include blank input
    // and sources other than data URLs. They also include data-URL decoding errors and media types
    // that are not supported pictures, with a missing type shown as (none). Bytes that do not
    // match the declared type fail too, including a signature cut short.
    TEST(PictureParser, ReportsPicturesThatCannotBeDecoded)
    {
        const std::vector<std::uint8_t> gif = Ascii("GIF89a\x01\x00\x01\x00\x80\x00\x00;"sv);
        struct Case
        {
            std::wstring source;
            std::wstring messagePart;
        };
        // Cases hold wstrings so that generated URLs can sit beside literals.
        const Case cases[] = {
            {L"", L"empty"},
            {L" \n\t", L"empty"},
            {L"http://example.com/picture.png", L"Unsupported picture source"},
            {L"picture.png", L"Unsupported picture source"},
            {L"data:image/png;base64,iVBORw0KGgo@@@", L"invalid base64"},
            {L"data:image/png;base64,A", L"invalid base64"},
            {L"data:image/png;base64,", L"no data"},
            {L"data:image/png", L"no comma"},
            {L"data:text/plain,hello", L"Unsupported picture type text/plain"},
            {L"data:image/webp;base64,UklGRg==", L"Unsupported picture type image/webp"},
            {L"data:,hello", L"Unsupported picture type (none)"},
            {Base64DataUrl(L"image/png", gif), L"does not match its declared type image/png"},
            {Base64DataUrl(L"image/jpeg", PictureTestSupport::MakeSolidPng(1, 1)), L"declared type image/jpeg"},
            {L"data:image/gif;base64,R0lG", L"does not match"}, // signature cut short
        };
        const PictureParser parser;
        for (const Case& c : cases)
        {
            const IpPicture picture = parser.Parse(c.source);
            ExpectConsistent(picture);
            // Only part of the message is matched.
            EXPECT_NE(picture.errorMessage.find(c.messagePart), std::wstring::npos)
                << c.source << ": " << picture.errorMessage;
        }
    }

    // Broken markup, a non-SVG root, another namespace, a zero size and bytes that are not markup
    // at all must each give exactly this message.
    TEST(PictureParser, ReportsSvgThatDoesNotRender)
    {
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        const wchar_t* cases[] = {
            L"<svg",
            L"<svg><g></svg>",
            L"<html><body/></html>",
            L"<svg xmlns=\"http://example.com/not-svg\" width=\"10\" height=\"10\"/>",
            L"<svg width=\"0\" height=\"10\"/>",
            L"<svg width=\"10\" height=\"0mm\"/>",
            L"data:image/svg+xml;base64,iVBORw0KGgo=", // PNG bytes declared as SVG
            L"data:image/svg+xml,not markup at all",
        };
        const PictureParser parser;
        for (const wchar_t* svg : cases)
        {
            const IpPicture picture = parser.Parse(svg);
            EXPECT_TRUE(picture.source.empty()) << svg;
            EXPECT_EQ(picture.errorMessage, L"Failed to convert SVG") << svg;
        }
    }

    // Runs only in builds where SvgRendererAvailable is false. Every SVG source, inline or as a
    // data URL and even broken markup, must be refused with a message holding both "Error" and
    // "cannot render SVG".
    TEST(PictureParser, RefusesEverySvgPictureInABuildWithoutRenderer)
    {
        if (HtmlToIp::detail::SvgRendererAvailable())
            GTEST_SKIP() << "this build renders SVG";
        const wchar_t* cases[] = {
            L"<svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>",
            L"data:image/svg+xml;base64,PHN2ZyB3aWR0aD0iMSIgaGVpZ2h0PSIxIj48L3N2Zz4=",
            L"data:image/svg+xml,<svg width='12' height='8'/>",
            L"<svg", // even markup that would not render says why it is refused
        };
        const PictureParser parser;
        for (const wchar_t* svg : cases)
        {
            const IpPicture picture = parser.Parse(svg);
            EXPECT_TRUE(picture.source.empty()) << svg;
            EXPECT_NE(picture.errorMessage.find(L"Error"), std::wstring::npos) << svg;
            EXPECT_NE(picture.errorMessage.find(L"cannot render SVG"), std::wstring::npos) << picture.errorMessage;
        }
        // Raster pictures need no renderer and still pass through.
        const std::vector<std::uint8_t> png = PictureTestSupport::MakeSolidPng(2, 2);
        EXPECT_EQ(parser.Parse(Base64DataUrl(L"image/png", png)).source, png);
    }

    // Huge sizes are clamped. A side stops at 8192 and the other shrinks in proportion but not
    // below 1, so 100000000×2 gives 8192×1. The square 1e9×1e9 stops at 4096 per side.
    TEST(PictureParser, BoundsHugeDeclaredDimensions)
    {
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        struct Case
        {
            const wchar_t* svg;
            PngSize expected;
        };
        const Case cases[] = {
            {L"<svg width=\"1e9\" height=\"1e9\"/>", {4096, 4096}},
            {L"<svg width=\"100000000\" height=\"2\"/>", {8192, 1}},
            {L"<svg viewBox=\"0 0 1 1e12\"/>", {1, 8192}},
            {L"<svg width=\"1e30in\" height=\"1in\"/>", {8192, 1}},
        };
        const PictureParser parser;
        for (const Case& c : cases)
        {
            // The clamped output is still a picture, not an error.
            const IpPicture picture = parser.Parse(c.svg);
            ExpectConsistent(picture);
            EXPECT_EQ(PictureTestSupport::ReadPngSize(picture.source), c.expected) << c.svg;
        }
    }

    // Every case would paint pixels if the renderer read the file it names.
    TEST(PictureParser, NeverLoadsExternalResources)
    {
        // Writes a solid 4×4 PNG and a text file to a fresh temp directory. SVG then references
        // them by file URL, href, xlink:href, relative name, absolute path, XInclude and CSS
        // @import, and each must render without error and show no pixels.
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        // A random suffix keeps other runs from sharing the directory.
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ("picture_parser_test_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(directory);
        const std::vector<std::uint8_t> red = PictureTestSupport::MakeSolidPng(4, 4);
        {
            // The inner block closes both streams, flushing the files before any parse.
            std::ofstream file(directory / "red.png", std::ios::binary);
            file.write(reinterpret_cast<const char*>(red.data()), static_cast<std::streamsize>(red.size()));
            std::ofstream text(directory / "words.txt");
            text << "text from a file";
        }
        const std::wstring fileUrl = L"file://" + (directory / "red.png").wstring();
        const std::wstring textUrl = L"file://" + (directory / "words.txt").wstring();
        // The XInclude prefix is declared on the root so the include element in the text case is
        // well-formed.
        const std::wstring head = L"<svg xmlns:xi=\"http://www.w3.org/2001/XInclude\" width=\"4\" height=\"4\">";
        const std::wstring cases[] = {
            head + L"<image href=\"" + fileUrl + L"\" width=\"4\" height=\"4\"/></svg>",
            head + L"<image xlink:href=\"" + fileUrl + L"\" width=\"4\" height=\"4\"/></svg>",
            head + L"<image href=\"red.png\" width=\"4\" height=\"4\"/></svg>",
            head + L"<image href=\"" + (directory / "red.png").wstring() + L"\" width=\"4\" height=\"4\"/></svg>",
            head + L"<text y=\"4\" font-size=\"8\"><xi:include href=\"" + textUrl + L"\" parse=\"text\"/></text></svg>",
            head + L"<style>@import url(\"file:///etc/passwd\");</style><rect width=\"4\" height=\"4\" fill=\"none\"/></svg>",
        };
        const PictureParser parser;
        for (const std::wstring& svg : cases)
        {
            const IpPicture picture = parser.Parse(svg);
            ASSERT_TRUE(picture.errorMessage.empty()) << svg << ": " << picture.errorMessage;
            EXPECT_EQ(PictureTestSupport::CountVisiblePixels(picture.source), 0u) << svg;
        }

        // The same picture as a data: URL is embedded content and is drawn,
        // so the check above can see a loaded picture.
        const std::wstring embedded =
            head + L"<image href=\"" + Base64DataUrl(L"image/png", red) + L"\" width=\"4\" height=\"4\"/></svg>";
        // The 4×4 image fills 16 pixels, so a referenced file that was read would have shown up in
        // the loop above.
        EXPECT_EQ(PictureTestSupport::CountVisiblePixels(parser.Parse(embedded).source), 16u);
        std::filesystem::remove_all(directory);
    }

    // Mappings are keyed by unit category, and FORCE belongs to TL_F in the built-in table. The
    // tspan marked convert with dt-t FORCE and dt-v 1000.0 is therefore drawn as 1000 × 0.001 with
    // 2 decimals, 1.00 kN. The output is compared with a parser without mappings rendering the
    // literal text.
    TEST(PictureParser, ShowsQuantitiesWithTheCurrentUnitMappings)
    {
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        const std::wstring svg =
            L"<svg width=\"120\" height=\"20\"><text x=\"0\" y=\"15\" font-size=\"12\">"
            L"<tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"1000.0\">placeholder</tspan></text></svg>";
        const std::wstring siText = L"<svg width=\"120\" height=\"20\"><text x=\"0\" y=\"15\" font-size=\"12\">1000.0 N</text></svg>";
        const std::wstring kiloNewtonText = L"<svg width=\"120\" height=\"20\"><text x=\"0\" y=\"15\" font-size=\"12\">1.00 kN</text></svg>";

        PictureParser parser;
        const PictureParser plain;
        parser.SetUnitMappings({{L"TL_F", {L"kN", 0.001, 2}}});
        // Equal PNG bytes stand for the same drawn text.
        EXPECT_EQ(parser.Parse(svg).source, plain.Parse(kiloNewtonText).source);

        // A second table replaces the first as a whole: FORCE has no mapping now.
        parser.SetUnitMappings({{L"TL_FL", {L"kNm", 0.001, 3}}});
        // With no entry for TL_F, the value is shown as written, with the SI unit N.
        const IpPicture picture = parser.Parse(svg);
        ASSERT_TRUE(picture.errorMessage.empty());
        EXPECT_EQ(picture.source, plain.Parse(siText).source);
        EXPECT_NE(picture.source, plain.Parse(kiloNewtonText).source);
    }

    // A copy keeps the mappings it was made with, even after the original's are cleared, and a
    // move carries them over. The moved-from parser then renders as the original does with its
    // empty table.
    TEST(PictureParser, CopiesAndMovesKeepTheirOwnMappings)
    {
        HTMLTOIP_REQUIRE_SVG_RENDERER();
        const std::wstring svg =
            L"<svg width=\"60\" height=\"20\"><text y=\"15\"><tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"1500\">?</tspan></text></svg>";
        PictureParser original;
        original.SetUnitMappings({{L"TL_F", {L"kN", 0.001, 1}}});
        const std::vector<std::uint8_t> expected = original.Parse(svg).source;

        // The copy is made before the original's table is cleared to empty.
        PictureParser copy(original);
        original.SetUnitMappings({});
        EXPECT_EQ(copy.Parse(svg).source, expected);
        PictureParser moved(std::move(copy));
        EXPECT_EQ(moved.Parse(svg).source, expected);
        EXPECT_EQ(copy.Parse(svg).source, original.Parse(svg).source); // moved-from: no mappings
    }
}
