// Rendered pictures are encoded by our own PNG writer: every picture must
// decode to exactly the pixels cairo's PNG writer gives for the same surface.
#include "picture/PngEncoder.h"

#include <cairo.h>
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // Produces the reference encoding: cairo's own PNG writer streams its output in pieces
        // through the callback, and each piece is appended to the vector passed as the closure, so
        // the vector ends up holding the whole file.
        std::vector<std::uint8_t> CairoPng(cairo_surface_t* surface)
        {
            std::vector<std::uint8_t> png;
            cairo_surface_write_to_png_stream(
                surface,
                [](void* closure, const unsigned char* data, unsigned int length) {
                    // The lambda captures nothing, so it converts to the plain function pointer
                    // cairo expects; it reaches the vector only through the closure argument.
                    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
                    out->insert(out->end(), data, data + length);
                    return CAIRO_STATUS_SUCCESS;
                },
                &png);
            return png;
        }

        // Owns one ARGB32 image surface for the length of a test case and destroys it on scope
        // exit; copying is deleted so the surface is never destroyed twice.
        struct Surface
        {
            explicit Surface(int width, int height) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
            ~Surface() { cairo_surface_destroy(surface); }
            Surface(const Surface&) = delete;
            Surface& operator=(const Surface&) = delete;
            cairo_surface_t* surface;
        };

        // Straight (not premultiplied) RGBA samples, as any PNG reader sees them; empty when the bytes do not decode.
        std::vector<std::uint8_t> DecodeRgba(const std::vector<std::uint8_t>& png)
        {
            // libpng's simplified API needs a zeroed png_image with its version set before reading
            // begins.
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
                return {};
            // Setting the format after the header is read asks libpng to convert whatever colour
            // type the file uses into 8-bit straight RGBA, so an RGB file and an RGBA file of the
            // same opaque picture decode to equal bytes.
            image.format = PNG_FORMAT_RGBA;
            std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
            // A row stride of 0 lets libpng use the packed row length; RGBA output needs no
            // background colour or colour map.
            if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
                return {};
            return pixels;
        }

        std::vector<std::uint8_t> OurPng(cairo_surface_t* surface)
        {
            // Pending cairo drawing has to reach memory before the raw bytes are read.
            cairo_surface_flush(surface);
            // The encoder is handed cairo's stride rather than deriving it from the width.
            Result<std::vector<std::uint8_t>> png =
                EncodeArgb32AsPng(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                  cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
            // A failed encode is recorded here but yields an empty vector, which decodes to
            // nothing, so the caller's size assertion then fails with the case name instead of the
            // test dereferencing an error.
            EXPECT_TRUE(png);
            return png ? std::move(*png) : std::vector<std::uint8_t>();
        }

        // Compares decoded pixels, not PNG bytes, because the two writers may pick different
        // colour types, filters and compression for the same picture. An ASSERT here returns only
        // from this helper, so a test's loop goes on to its next case.
        void ExpectSamePixels(cairo_surface_t* surface, const std::string& what)
        {
            const std::vector<std::uint8_t> expected = DecodeRgba(CairoPng(surface));
            ASSERT_FALSE(expected.empty()) << what;
            const std::vector<std::uint8_t> ours = OurPng(surface);
            const std::vector<std::uint8_t> decoded = DecodeRgba(ours);
            ASSERT_EQ(decoded.size(), expected.size()) << what;
            EXPECT_TRUE(decoded == expected) << what;
        }

        void Draw(cairo_surface_t* surface, const std::function<void(cairo_t*)>& draw)
        {
            // A fresh context for each drawing, destroyed before the comparison; OurPng's flush
            // then makes the drawing visible in the surface data.
            cairo_t* context = cairo_create(surface);
            draw(context);
            cairo_destroy(context);
        }

        TEST(EncodeArgb32AsPng, DrawingsDecodeToThePixelsCairoWrites)
        {
            struct Case
            {
                const char* name;
                int width;
                int height;
                std::function<void(cairo_t*)> draw;
            };
            // Covers a surface never drawn on, a single pixel, an odd width with anti-aliased
            // strokes and text on an opaque background, and translucent colour over transparency.
            const Case cases[] = {
                {"nothing drawn: all transparent", 7, 5, [](cairo_t*) {}},
                {"one opaque pixel", 1, 1, [](cairo_t* c) { cairo_set_source_rgb(c, 0.2, 0.4, 0.6); cairo_paint(c); }},
                {"opaque lines and text", 301, 77,
                 [](cairo_t* c) {
                     // Painting white first makes every pixel opaque, so this picture has no
                     // translucent pixel.
                     cairo_set_source_rgb(c, 1, 1, 1);
                     cairo_paint(c);
                     cairo_set_source_rgb(c, 0, 0, 0.5);
                     cairo_set_line_width(c, 1.5);
                     for (int i = 0; i < 20; ++i)
                     {
                         cairo_move_to(c, i * 15.3, 0);
                         cairo_line_to(c, 300 - i * 7.1, 77);
                     }
                     cairo_stroke(c);
                     cairo_move_to(c, 10, 40);
                     cairo_set_font_size(c, 17);
                     cairo_show_text(c, "N = 12.5 kN");
                 }},
                {"translucent gradient with anti-aliased edges", 120, 90,
                 [](cairo_t* c) {
                     // The gradient runs from opaque to alpha 0.05, giving premultiplied pixels
                     // with very small alpha, where turning them back into straight colour is most
                     // sensitive to rounding.
                     cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 120, 90);
                     cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0.8, 0, 1);
                     cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0.3, 1, 0.05);
                     cairo_set_source(c, gradient);
                     // 6.3 radians is a little more than a full turn, so the arc closes into a
                     // disc.
                     cairo_arc(c, 60, 45, 40.3, 0, 6.3);
                     cairo_fill(c);
                     cairo_pattern_destroy(gradient);
                 }},
            };
            for (const Case& c : cases)
            {
                // Each case gets its own surface, released at the end of the iteration.
                Surface surface(c.width, c.height);
                Draw(surface.surface, c.draw);
                ExpectSamePixels(surface.surface, c.name);
            }
        }

        // Every alpha with every colour it can carry, opaque and bi-level
        // pictures among them, at widths that leave padding in the stride.
        TEST(EncodeArgb32AsPng, GeneratedPixelsDecodeToThePixelsCairoWrites)
        {
            // A fixed seed makes every round reproducible, and failures are labelled with the
            // round number.
            std::mt19937 random(2026);
            for (int round = 0; round < 60; ++round)
            {
                // Widths run from 1 to 37 pixels and heights from 1 to 23.
                const int width = 1 + static_cast<int>(random() % 37);
                const int height = 1 + static_cast<int>(random() % 23);
                const int alphaKind = round % 3; // 0: any alpha, 1: opaque, 2: 0 or 255 only
                Surface surface(width, height);
                // Flush before writing into the surface's memory directly; marking it dirty
                // afterwards lets cairo's writer see the new bytes.
                cairo_surface_flush(surface.surface);
                unsigned char* data = cairo_image_surface_get_data(surface.surface);
                const int stride = cairo_image_surface_get_stride(surface.surface);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        std::uint32_t alpha = random() % 256;
                        // For kind 2, alpha 0 to 127 becomes 0 and 128 to 255 becomes 255, so a
                        // third of the rounds hold only fully transparent and fully opaque pixels.
                        if (alphaKind == 1 || (alphaKind == 2 && alpha >= 128))
                            alpha = 255;
                        else if (alphaKind == 2)
                            alpha = 0;
                        // Premultiplied: no channel above its alpha.
                        const auto channel = [&] { return static_cast<std::uint32_t>(random() % (alpha + 1)); };
                        // Each channel is drawn from 0 to alpha, so an alpha of 0 forces all three
                        // to 0. The word puts alpha in the top byte with red, green and blue
                        // below, which is how cairo's ARGB32 lays out a native-endian 32-bit
                        // pixel; memcpy stores it without an aligned uint32 write.
                        const std::uint32_t pixel = (alpha << 24) | (channel() << 16) | (channel() << 8) | channel();
                        // Rows start stride bytes apart, with the offset widened to ptrdiff_t
                        // before the multiply, and each pixel takes four bytes.
                        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &pixel, 4);
                    }
                cairo_surface_mark_dirty(surface.surface);
                ExpectSamePixels(surface.surface, "round " + std::to_string(round));
            }
        }

        // Pictures of more rows than are compressed both ways whole: the
        // filter is picked on a sample, then every row converted with it.
        // Widths leave rows of every length modulo eight bytes; one picture
        // is larger than the buffers the encoder keeps between pictures.
        TEST(EncodeArgb32AsPng, LargePicturesDecodeToThePixelsCairoWrites)
        {
            struct Case
            {
                int width;
                int height;
                double alpha; // of the gradient's far end
                bool lines;   // flat-coloured lines on white instead of a gradient
            };
            // Sizes span a 2100 by 2100 picture, pictures one and two pixels wide, and odd widths;
            // the far gradient stop ranges from opaque to fully transparent, and one case draws
            // opaque lines instead.
            const Case cases[] = {{333, 150, 1.0, false}, {257, 201, 0.3, false}, {130, 66, 0.0, false},
                                  {401, 97, 1.0, true},   {2100, 2100, 0.5, false}, {95, 80, 0.7, false},
                                  {2, 300, 0.5, false},   {1, 70, 1.0, false}};
            for (const Case& c : cases)
            {
                Surface surface(c.width, c.height);
                // The lambda reads the current case by reference and runs before the loop
                // iteration ends.
                Draw(surface.surface, [&](cairo_t* context) {
                    if (c.lines)
                    {
                        // Lines on a white fill keep the whole picture opaque.
                        cairo_set_source_rgb(context, 1, 1, 1);
                        cairo_paint(context);
                        cairo_set_source_rgb(context, 0.1, 0.2, 0.9);
                        for (int i = 0; i < 30; ++i)
                        {
                            cairo_move_to(context, 0, i * 3.7);
                            cairo_line_to(context, c.width, c.height - i * 2.9);
                        }
                        cairo_stroke(context);
                        return;
                    }
                    // The gradient varies along the width and over a third of the height and fills
                    // a rectangle from a tenth to nine tenths of the width and down to nine tenths
                    // of the height, leaving transparent margins; for 130 by 66 that is x 13 to
                    // 117 and y 0 to 59.4.
                    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, c.width, c.height / 3.0);
                    cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0.8, 0.1, 1);
                    cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0.5, 1, c.alpha);
                    cairo_set_source(context, gradient);
                    cairo_rectangle(context, c.width / 10.0, 0, c.width * 0.8, c.height * 0.9);
                    cairo_fill(context);
                    cairo_pattern_destroy(gradient);
                });
                // The case is labelled by its size, such as 2100x2100.
                ExpectSamePixels(surface.surface, std::to_string(c.width) + "x" + std::to_string(c.height));
            }
        }

        // A large picture is compressed in two parts at once, joined into
        // one stream: the first part's last block must stop being the final
        // one wherever its bits end. Generated pictures end the first part at
        // many bit positions and in blocks of every kind (noise makes stored
        // blocks), opaque and translucent, unfiltered and filtered.
        TEST(EncodeArgb32AsPng, PicturesCompressedInTwoPartsDecodeToThePixelsCairoWrites)
        {
            // Fixed seed, so every round is reproducible.
            std::mt19937 random(513);
            for (int round = 0; round < 24; ++round)
            {
                // At least 512 KiB of scanlines even when opaque (3 bytes a pixel).
                const int width = 400 + static_cast<int>(random() % 240);
                // The smallest picture, 400 by 450 at three bytes a pixel, holds 540000 bytes,
                // above the 524288 of 512 KiB.
                const int height = 450 + static_cast<int>(random() % 110);
                // Even rounds paint white first and stay opaque; odd rounds keep a transparent
                // background around the shapes.
                const bool opaque = round % 2 == 0;
                Surface surface(width, height);
                Draw(surface.surface, [&](cairo_t* context) {
                    cairo_set_source_rgb(context, 1, 1, 1);
                    if (opaque)
                        cairo_paint(context);
                    // A random fraction from 0 to 0.999 in steps of 0.001.
                    const auto unit = [&] { return static_cast<double>(random() % 1000) / 1000.0; };
                    for (int shape = 0; shape < 12; ++shape)
                    {
                        const double x = unit() * width;
                        const double y = unit() * height;
                        // Shapes 0, 3, 6 and 9 are gradients whose far stop has random alpha; the
                        // other eight are opaque solid rectangles.
                        if (shape % 3 == 0)
                        {
                            cairo_pattern_t* gradient = cairo_pattern_create_linear(x, y, x + 90, y + 40);
                            cairo_pattern_add_color_stop_rgba(gradient, 0, unit(), unit(), unit(), 1);
                            cairo_pattern_add_color_stop_rgba(gradient, 1, unit(), unit(), unit(), unit());
                            cairo_set_source(context, gradient);
                            cairo_rectangle(context, x, y, unit() * 300, unit() * 200);
                            cairo_fill(context);
                            cairo_pattern_destroy(gradient);
                        }
                        else
                        {
                            cairo_set_source_rgb(context, unit(), unit(), unit());
                            cairo_rectangle(context, x, y, unit() * 200, unit() * 120);
                            cairo_fill(context);
                        }
                    }
                });
                // A band of noise, which deflate stores rather than compresses.
                cairo_surface_flush(surface.surface);
                unsigned char* data = cairo_image_surface_get_data(surface.surface);
                const int stride = cairo_image_surface_get_stride(surface.surface);
                // The band starts between row 0 and height − 41 and is 10 + round rows tall, at
                // most 33, so it ends at least 8 rows above the bottom.
                const int bandTop = static_cast<int>(random() % static_cast<unsigned>(height - 40));
                for (int y = bandTop; y < bandTop + 10 + round; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        // Noise in opaque rounds stays opaque so the whole picture keeps alpha
                        // 255; channels again stay within alpha.
                        const std::uint32_t alpha = opaque ? 255 : random() % 256;
                        const auto channel = [&] { return static_cast<std::uint32_t>(random() % (alpha + 1)); };
                        const std::uint32_t pixel = (alpha << 24) | (channel() << 16) | (channel() << 8) | channel();
                        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &pixel, 4);
                    }
                // Tells cairo the memory changed so its reference PNG includes the band.
                cairo_surface_mark_dirty(surface.surface);
                ExpectSamePixels(surface.surface, "round " + std::to_string(round) + ", " + std::to_string(width) +
                                                      "x" + std::to_string(height));
            }
        }

        TEST(EncodeArgb32AsPng, RefusesAnEmptyPicture)
        {
            // Four zero bytes suffice for one pixel with stride 4, so only the zero width or zero
            // height makes each call fail with InvalidArgument.
            const unsigned char pixel[4] = {};
            EXPECT_EQ(EncodeArgb32AsPng(pixel, 0, 1, 4).error().kind, ErrorKind::InvalidArgument);
            EXPECT_EQ(EncodeArgb32AsPng(pixel, 1, 0, 4).error().kind, ErrorKind::InvalidArgument);
        }
    }
}
