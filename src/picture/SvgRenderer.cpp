/*
 * Loads UTF-8 SVG text into a librsvg handle that has no base location, works out the picture's
 * natural size in CSS pixels, and fits that size into the pixel bounds through FitRenderSize. It
 * then draws the document onto a cairo ARGB32 image surface scaled to those pixels and streams the
 * surface out as PNG bytes into a vector. Each librsvg and cairo object is held by a unique_ptr
 * whose deleter calls the library's own release function, so every early return frees what was
 * made so far. Every failure is turned into an Error by CairoFailure.
 */
#include "picture/SvgRenderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace HtmlToIp::detail
{
    namespace
    {
        // Deleters that let unique_ptr release librsvg and cairo objects through their C release
        // functions; the aliases below pair each deleter with its type.
        struct GObjectUnref
        {
            void operator()(gpointer object) const { g_object_unref(object); }
        };
        struct GErrorFree
        {
            void operator()(GError* error) const { g_error_free(error); }
        };
        struct SurfaceDestroy
        {
            void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
        };
        struct ContextDestroy
        {
            void operator()(cairo_t* context) const { cairo_destroy(context); }
        };
        using HandlePtr = std::unique_ptr<RsvgHandle, GObjectUnref>;
        using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
        using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
        using ContextPtr = std::unique_ptr<cairo_t, ContextDestroy>;

        // Marks a side whose absolute length is not known; callers test it with std::isnan, since
        // NaN compares unequal even to itself.
        constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

        // A length of the root svg element in CSS pixels, or NaN when it
        // depends on a viewport (a percentage, or no attribute at all).
        double AbsolutePixels(const RsvgLength& length, double dpi)
        {
            // Example at dpi 96: 2in gives 192 and 25.4mm gives 96. Any other unit, such as a
            // percentage or a font-relative one, falls to default and gives NaN.
            switch (length.unit)
            {
            case RSVG_UNIT_PX: return length.length;
            case RSVG_UNIT_IN: return length.length * dpi;
            case RSVG_UNIT_CM: return length.length * dpi / 2.54;
            case RSVG_UNIT_MM: return length.length * dpi / 25.4;
            case RSVG_UNIT_PT: return length.length * dpi / 72.0;
            case RSVG_UNIT_PC: return length.length * dpi / 6.0;
            default: return kUnknown;
            }
        }

        struct NaturalSize
        {
            double width;
            double height;
        };

        // The SVG's own size: width and height when both are absolute; else
        // what is known, with the missing side from the viewBox's aspect
        // ratio; else the viewBox's size in user units; else the CSS default.
        NaturalSize NaturalSizeOf(RsvgHandle* handle, double dpi)
        {
            double width = 0.0;
            double height = 0.0;
            // When librsvg can turn both sides into pixels by itself, its answer is taken and none
            // of the fallbacks below run.
            if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height))
                return {width, height};

            gboolean hasWidth = FALSE;
            gboolean hasHeight = FALSE;
            gboolean hasViewBox = FALSE;
            RsvgLength widthLength{};
            RsvgLength heightLength{};
            RsvgRectangle viewBox{};
            rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &widthLength, &hasHeight, &heightLength,
                                                 &hasViewBox, &viewBox);
            const double knownWidth = hasWidth ? AbsolutePixels(widthLength, dpi) : kUnknown;
            const double knownHeight = hasHeight ? AbsolutePixels(heightLength, dpi) : kUnknown;
            // A viewBox with a zero or negative side is ignored, which also keeps the divisions
            // below from dividing by zero.
            const bool usableViewBox = hasViewBox && viewBox.width > 0 && viewBox.height > 0;
            // Example: width 200px with a viewBox of 0 0 400 100 gives 200 x 200*100/400 = 50.
            if (!std::isnan(knownWidth) && usableViewBox)
                return {knownWidth, knownWidth * viewBox.height / viewBox.width};
            if (!std::isnan(knownHeight) && usableViewBox)
                return {knownHeight * viewBox.width / viewBox.height, knownHeight};
            if (usableViewBox)
                return {viewBox.width, viewBox.height};
            // Without a usable viewBox, a known side is kept even on its own, and each unknown
            // side takes the CSS default: width 50mm at 96 dpi with no height gives about 189 x
            // 150.
            return {std::isnan(knownWidth) ? kDefaultSvgWidth : knownWidth,
                    std::isnan(knownHeight) ? kDefaultSvgHeight : knownHeight};
        }

        // cairo's write callback: an exception must not unwind through cairo's
        // C frames, so running out of memory becomes cairo's own status.
        cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length)
        {
            try
            {
                // closure is the png vector that RenderSvgToPng hands to
                // cairo_surface_write_to_png_stream.
                auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
                bytes->insert(bytes->end(), data, data + length);
                return CAIRO_STATUS_SUCCESS;
            }
            catch (const std::bad_alloc&)
            {
                return CAIRO_STATUS_NO_MEMORY;
            }
        }
    }

    std::optional<PixelSize> FitRenderSize(double width, double height)
    {
        // The negated test also rejects NaN, since every comparison with NaN is false.
        if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
            return std::nullopt;
        double scale = 1.0;
        // Example: 16384 x 1000 gives scale min(1, 0.5, 8.19) = 0.5.
        scale = std::min(scale, kMaxRenderSide / width);
        scale = std::min(scale, kMaxRenderSide / height);
        const double pixels = width * height; // may be inf for absurd sizes
        // The side limits alone would allow 8192 x 8192, so the area limit shrinks both sides by
        // the square root of the excess. The root is split in two so that width*height need not be
        // finite: 5000 x 5000 gives sqrt(16777216/5000)/sqrt(5000) = 0.8192, so 4096 x 4096.
        if (pixels > static_cast<double>(kMaxRenderPixels))
            scale = std::min(scale, std::sqrt(static_cast<double>(kMaxRenderPixels) / width) /
                                        std::sqrt(height));
        // A picture in its natural size is rounded up, to keep pixels of
        // fractional coverage; a scaled one is rounded down, to stay in bounds.
        const bool scaledDown = scale < 1.0;
        const auto side = [&](double length) {
            const double scaled = length * scale;
            // The tolerances keep floating-point noise from costing or adding a pixel:
            // 4095.9999999 still floors to 4096, and 100.0000000001 still ceils to 100.
            const double rounded = scaledDown ? std::floor(scaled + 1e-6) : std::ceil(scaled - 1e-9);
            // Clamping keeps a tiny side at 1 pixel and a rounded side within kMaxRenderSide,
            // which also keeps the int cast in range.
            return static_cast<int>(std::clamp(rounded, 1.0, static_cast<double>(kMaxRenderSide)));
        };
        PixelSize size{side(width), side(height)};
        // Rounding can leave the product slightly above kMaxRenderPixels, so the longer side is
        // trimmed one pixel at a time. The product is taken in 64 bits so that it cannot overflow
        // int.
        while (std::int64_t{size.width} * size.height > kMaxRenderPixels)
            --(size.width > size.height ? size.width : size.height);
        return size;
    }

    namespace
    {
        // Only NO_MEMORY becomes OutOfMemory. Every other status, including the ones
        // RenderSvgToPng picks for librsvg failures, becomes Malformed with one generic message.
        Error CairoFailure(cairo_status_t status)
        {
            if (status == CAIRO_STATUS_NO_MEMORY)
                return Error::OutOfMemory();
            return Error{ErrorKind::Malformed, L"The SVG could not be rendered", {}};
        }
    }

    Result<std::vector<std::uint8_t>> RenderSvgToPng(std::string_view utf8Svg, double dpi)
    {
        GError* rawError = nullptr;
        // No base file: librsvg then refuses every reference but data: URLs.
        HandlePtr handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(utf8Svg.data()),
                                                   utf8Svg.size(), &rawError));
        ErrorPtr loadError(rawError);
        // A null handle and a set error both count as a failed load; loadError frees the GError on
        // every path.
        if (!handle || loadError)
            return CairoFailure(CAIRO_STATUS_INVALID_FORMAT);
        // The dpi is set before NaturalSizeOf because librsvg's pixel size for physical units
        // depends on it.
        rsvg_handle_set_dpi(handle.get(), dpi);

        const NaturalSize natural = NaturalSizeOf(handle.get(), dpi);
        const std::optional<PixelSize> pixels = FitRenderSize(natural.width, natural.height);
        // A natural size that is zero, negative or not finite, such as width="0", is refused here.
        if (!pixels)
            return CairoFailure(CAIRO_STATUS_INVALID_SIZE);

        SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width, pixels->height));
        // cairo returns an error surface rather than null when creation fails, so the status is
        // read instead of the pointer being tested.
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return CairoFailure(cairo_surface_status(surface.get()));
        {
            // The context lives in this block so that it is released before the surface is flushed
            // and written out.
            ContextPtr context(cairo_create(surface.get()));
            if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
                return CairoFailure(cairo_status(context.get()));
            // Render at the natural size, scaled onto the pixels, so that an
            // SVG without a viewBox is scaled down too.
            cairo_scale(context.get(), pixels->width / natural.width, pixels->height / natural.height);
            // Example: a natural size of 16384 x 1000 fits to 8192 x 500 pixels, so cairo scales
            // by 0.5 on both axes while librsvg still lays out a 16384 x 1000 viewport.
            const RsvgRectangle viewport{0.0, 0.0, natural.width, natural.height};
            rawError = nullptr;
            const gboolean rendered = rsvg_handle_render_document(handle.get(), context.get(), &viewport, &rawError);
            ErrorPtr renderError(rawError);
            // The context's status is checked first, so that an allocation failure inside cairo is
            // reported as OutOfMemory rather than as a render error.
            if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
                return CairoFailure(cairo_status(context.get()));
            if (!rendered || renderError)
                return CairoFailure(CAIRO_STATUS_INVALID_FORMAT);
        }
        // Flushing completes any pending drawing before the surface's pixels are read for
        // encoding.
        cairo_surface_flush(surface.get());

        std::vector<std::uint8_t> png;
        // AppendToVector grows png by the chunks cairo hands over; a bad_alloc there comes back in
        // written as CAIRO_STATUS_NO_MEMORY.
        const cairo_status_t written = cairo_surface_write_to_png_stream(surface.get(), &AppendToVector, &png);
        if (written != CAIRO_STATUS_SUCCESS)
            return CairoFailure(written);
        // An empty stream after a reported success is treated as a write error, so a caller never
        // gets zero PNG bytes.
        if (png.empty())
            return CairoFailure(CAIRO_STATUS_WRITE_ERROR);
        return png;
    }
}
