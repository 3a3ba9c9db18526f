// PNG encoding of rendered pictures: cairo's own PNG writer (libpng and zlib,
// the library's path before) against the library's encoder (libdeflate), on
// drawings rendered by librsvg. The counter png_bytes is each picture's size.
#include "picture/PngEncoder.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>
#include <vector>

namespace
{
    // width and height set both the render surface and the viewport; name labels the benchmark
    // row.
    struct Picture
    {
        const char* name;
        int width;
        int height;
        std::string svg;
    };

    // What converted documents hold: technical drawings with labels, a
    // diagram with translucent gradients, and an icon at two sizes.
    std::vector<Picture> MakePictures()
    {
        // 800×600: forty labels 14 px apart, thirty diagonal lines and one circle over a white
        // background.
        std::string chart = "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='600'>"
                            "<rect width='800' height='600' fill='white'/>";
        for (int i = 0; i < 40; ++i)
            chart += "<text x='20' y='" + std::to_string(20 + 14 * i) + "' font-size='12'>Force N = " +
                     std::to_string(i * 1234) + " kN at node " + std::to_string(i) + "</text>";
        for (int i = 0; i < 30; ++i)
            chart += "<line x1='400' y1='" + std::to_string(i * 20) + "' x2='790' y2='" + std::to_string(590 - i * 15) +
                     "' stroke='blue' stroke-width='2'/>";
        chart += "<circle cx='600' cy='300' r='150' fill='none' stroke='red' stroke-width='3'/></svg>";

        std::string diagram = "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='900'><defs>"
                              "<linearGradient id='g'><stop offset='0' stop-color='#ff0'/>"
                              "<stop offset='1' stop-color='#08f' stop-opacity='0.5'/></linearGradient></defs>";
        // x steps by 19 and y wraps modulo 800, so the 60 translucent-gradient rectangles overlap.
        for (int i = 0; i < 60; ++i)
            diagram += "<rect x='" + std::to_string(i * 19) + "' y='" + std::to_string((i * 37) % 800) +
                       "' width='120' height='80' fill='url(#g)' stroke='black'/>";
        for (int i = 0; i < 50; ++i)
            diagram += "<text x='" + std::to_string((i * 53) % 1100) + "' y='" + std::to_string(30 + i * 17) +
                       "' font-size='14'>Label " + std::to_string(i) + "</text>";
        diagram += "</svg>";

        // Only a viewBox, so the Picture entries render it at 16 and 256 pixels from the same
        // source.
        const std::string icon =
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
            "<path d='M7.9 0C4.4 0 4.1 1 4.1 2.1v1.5h3.9v.5H2.7C1.6 4.1.6 4.7.3 6c-.4 1.5-.4 2.4 0 3.9.3 1.1.9 1.9 2 "
            "1.9h1.3V10c0-1.3 1.1-2.4 2.4-2.4h3.9c1.1 0 1.9-.9 1.9-1.9V2.1c0-1-.9-1.8-1.9-2C9.3 0 8.6 0 7.9 0z' "
            "fill='#3776ab'/><path d='M8.1 16c3.5 0 3.8-1 3.8-2.1v-1.5H8v-.5h5.3c1.1 0 2.1-.6 2.4-1.9.4-1.5.4-2.4 "
            "0-3.9-.3-1.1-.9-1.9-2-1.9h-1.3V6c0 1.3-1.1 2.4-2.4 2.4H6.1c-1.1 0-1.9.9-1.9 1.9v3.6c0 1 .9 1.8 1.9 2 "
            ".6.1 1.3.1 2 .1z' fill='#ffd43b' fill-opacity='0.9'/></svg>";
        // Order matters: indices 0 to 3 are the DenseRange arguments both benchmarks use.
        return {{"chart 800x600", 800, 600, chart},
                {"diagram 1200x900", 1200, 900, diagram},
                {"icon 16x16", 16, 16, icon},
                {"icon 256x256", 256, 256, icon}};
    }

    const std::vector<Picture>& Pictures()
    {
        // Built on first use and shared, so both encoders see identical input.
        static const std::vector<Picture> pictures = MakePictures();
        return pictures;
    }

    // The caller owns the returned surface and must destroy it. The null error pointer leaves
    // rendering problems unreported. The flush commits drawing to memory before the encoder reads
    // the pixels directly.
    cairo_surface_t* Render(const Picture& picture)
    {
        RsvgHandle* handle =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(picture.svg.data()), picture.svg.size(), nullptr);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
        cairo_t* context = cairo_create(surface);
        const RsvgRectangle viewport{0, 0, static_cast<double>(picture.width), static_cast<double>(picture.height)};
        rsvg_handle_render_document(handle, context, &viewport, nullptr);
        cairo_destroy(context);
        g_object_unref(handle);
        cairo_surface_flush(surface);
        return surface;
    }

    // Cairo's PNG stream callback: each chunk is appended to the vector passed as closure, and
    // success is always reported.
    cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    }

    void BM_CairoPngWriter(benchmark::State& state)
    {
        const Picture& picture = Pictures()[static_cast<std::size_t>(state.range(0))];
        state.SetLabel(picture.name);
        cairo_surface_t* surface = Render(picture);
        std::vector<std::uint8_t> png;
        for (auto _ : state)
        {
            // Clearing each iteration leaves one encoding's bytes, so png_bytes is a single
            // picture's size.
            png.clear();
            cairo_surface_write_to_png_stream(surface, &Append, &png);
            benchmark::DoNotOptimize(png.data());
        }
        state.counters["png_bytes"] = static_cast<double>(png.size());
        cairo_surface_destroy(surface);
    }

    void BM_LibraryPngEncoder(benchmark::State& state)
    {
        const Picture& picture = Pictures()[static_cast<std::size_t>(state.range(0))];
        state.SetLabel(picture.name);
        cairo_surface_t* surface = Render(picture);
        std::size_t bytes = 0;
        for (auto _ : state)
        {
            // Encodes the raw ARGB32 pixels using the surface's stride, which may exceed width ×
            // 4.
            const auto png = HtmlToIp::detail::EncodeArgb32AsPng(cairo_image_surface_get_data(surface), picture.width,
                                                                 picture.height, cairo_image_surface_get_stride(surface));
            // An empty result counts as 0 bytes.
            bytes = png ? png->size() : 0;
            benchmark::DoNotOptimize(bytes);
        }
        state.counters["png_bytes"] = static_cast<double>(bytes);
        cairo_surface_destroy(surface);
    }
}

// DenseRange(0, 3) runs the four pictures, indices 0, 1, 2 and 3.
BENCHMARK(BM_CairoPngWriter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryPngEncoder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
