#pragma once
// Reads back what the picture parser produced: the PNG signature, the size in
// the IHDR chunk, and the decoded pixels (through cairo).

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace PictureTestSupport
{
    struct PngSize
    {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool operator==(const PngSize&) const = default;
    };

    inline bool HasPngSignature(const std::vector<std::uint8_t>& bytes)
    {
        static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        return bytes.size() >= 8 && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
    }

    // Width and height from the IHDR chunk, which must come first.
    inline std::optional<PngSize> ReadPngSize(const std::vector<std::uint8_t>& bytes)
    {
        if (!HasPngSignature(bytes) || bytes.size() < 24)
            return std::nullopt;
        if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR"))
            return std::nullopt;
        auto be32 = [&](std::size_t at) {
            return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                   (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        };
        return PngSize{be32(16), be32(20)};
    }

    // Number of pixels that are not fully transparent, or nullopt when the
    // bytes do not decode.
    inline std::optional<std::size_t> CountVisiblePixels(const std::vector<std::uint8_t>& png)
    {
        struct Reader
        {
            const std::vector<std::uint8_t>* bytes;
            std::size_t offset = 0;
        } reader{&png};
        cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                if (r->bytes->size() - r->offset < length)
                    return CAIRO_STATUS_READ_ERROR;
                std::copy_n(r->bytes->begin() + static_cast<std::ptrdiff_t>(r->offset), length, data);
                r->offset += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
        std::optional<std::size_t> visible;
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_flush(surface);
            const int width = cairo_image_surface_get_width(surface);
            const int height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            visible = 0;
            for (int y = 0; y < height; ++y)
            {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = 0; x < width; ++x)
                    if ((row[x] >> 24) != 0)
                        ++*visible;
            }
        }
        cairo_surface_destroy(surface);
        return visible;
    }

    // The surface as cairo's own PNG writer writes it.
    inline std::vector<std::uint8_t> CairoPng(cairo_surface_t* surface)
    {
        std::vector<std::uint8_t> png;
        cairo_surface_write_to_png_stream(
            surface,
            [](void* closure, const unsigned char* data, unsigned int length) {
                auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
                out->insert(out->end(), data, data + length);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        return png;
    }

    // A PNG of one opaque colour, made with cairo.
    inline std::vector<std::uint8_t> MakeSolidPng(int width, int height)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* context = cairo_create(surface);
        cairo_set_source_rgb(context, 1.0, 0.0, 0.0);
        cairo_paint(context);
        cairo_destroy(context);
        std::vector<std::uint8_t> png = CairoPng(surface);
        cairo_surface_destroy(surface);
        return png;
    }
}
