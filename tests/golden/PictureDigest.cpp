/*
 * Turns encoded picture bytes into a short text that changes only when the decoded pixels do. The
 * text holds the format name gdk-pixbuf recognises, width by height, rgb or rgba, and the first 16
 * hex digits of a SHA-256 over the pixel rows. The small deleter structs let unique_ptr release
 * the GLib objects on every return path.
 */
#include "PictureDigest.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace Golden
{
    namespace
    {
        struct GObjectRelease
        {
            void operator()(void* object) const { g_object_unref(object); }
        };
        struct ErrorRelease
        {
            void operator()(GError* error) const { g_error_free(error); }
        };
        struct ChecksumRelease
        {
            void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
        };
    }

    std::string DescribePicture(const std::vector<std::uint8_t>& encoded)
    {
        if (encoded.empty())
            return "no bytes";
        std::unique_ptr<GdkPixbufLoader, GObjectRelease> loader(gdk_pixbuf_loader_new());
        // A loader must be closed even when writing failed.
        GError* rawWriteError = nullptr;
        GError* rawCloseError = nullptr;
        // Close runs even when write fails, and both errors go into unique_ptrs before anything is
        // checked, so each one is freed whatever the outcome.
        const bool written = gdk_pixbuf_loader_write(loader.get(), encoded.data(), encoded.size(), &rawWriteError);
        const bool closed = gdk_pixbuf_loader_close(loader.get(), &rawCloseError);
        std::unique_ptr<GError, ErrorRelease> writeError(rawWriteError), closeError(rawCloseError);
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
        if (!written || !closed || !pixbuf)
        {
            // The write error is reported ahead of the close error; with neither set, the message
            // is "no image".
            const GError* error = writeError ? writeError.get() : closeError.get();
            return std::string("undecodable: ") + (error ? error->message : "no image");
        }

        GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
        std::unique_ptr<gchar, decltype(&g_free)> formatName(gdk_pixbuf_format_get_name(format), &g_free);
        const int width = gdk_pixbuf_get_width(pixbuf);
        const int height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);

        // Each row without the padding that rowstride may add after it.
        std::unique_ptr<GChecksum, ChecksumRelease> checksum(g_checksum_new(G_CHECKSUM_SHA256));
        // width times channels is the length of one row's pixel data; for a 100-pixel-wide rgba
        // picture that is 400 bytes. Only these bytes are hashed, so padding added by the stride
        // never reaches the digest.
        const gsize rowBytes = static_cast<gsize>(width) * channels;
        for (int y = 0; y < height; ++y)
            g_checksum_update(checksum.get(), pixels + static_cast<gsize>(y) * stride, rowBytes);

        const std::string digest = g_checksum_get_string(checksum.get());
        // Any channel count other than 4 is labelled rgb.
        return std::string(formatName ? formatName.get() : "?") + " " + std::to_string(width) + "x" +
               std::to_string(height) + (channels == 4 ? " rgba " : " rgb ") + digest.substr(0, 16);
    }
}
