/*
 * Routes each picture source to one of two paths. SVG markup goes through PrepareSvgMarkup and
 * RenderSvgToPng to PNG bytes, while PNG, JPEG or GIF bytes are copied out once their signature
 * matches their declared media type. LoadPictureSource turns an img src into a data URL or a file
 * read, and DecodePictureText turns text into data URL bytes or inline markup. Both end in
 * DecodePictureBytes or RenderPrepared. Errors are returned, not thrown, and on the SVG path only
 * OutOfMemory keeps its kind.
 */
#include "picture/PictureDecoder.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "picture/DataUrl.h"
#include "picture/ImageSignature.h"
#include "picture/SvgMarkup.h"
#include "picture/SvgRenderer.h"
#include "platform/PathText.h"

namespace HtmlToIp::detail
{
    namespace
    {
        using PictureBytes = std::vector<std::uint8_t>;

        Error Unsupported(std::wstring message) { return Error{ErrorKind::Unsupported, std::move(message), {}}; }

        // Any failure of SVG but running out of memory reads "Failed to convert SVG".
        Result<PictureBytes> RenderPrepared(Result<std::string> svg, double dpi)
        {
            if (svg)
            {
                Result<PictureBytes> png = RenderSvgToPng(*svg, dpi);
                // A render error other than OutOfMemory falls through to the shared message below.
                if (png || png.error().kind == ErrorKind::OutOfMemory)
                    return png;
            }
            else if (svg.error().kind == ErrorKind::OutOfMemory)
            {
                return std::move(svg).error();
            }
            return Error{ErrorKind::Malformed, std::wstring(kSvgFailureMessage), {}};
        }

        std::wstring MediaTypeText(std::string_view mediaType)
        {
            // Shows an absent media type as "(none)" in error messages, as for "data:,abc".
            return mediaType.empty() ? std::wstring(L"(none)") : FromUtf8(mediaType);
        }

        // The media type a picture file's extension names; PNG for any other.
        const char* MediaTypeOfFile(const std::filesystem::path& file)
        {
            // Extensions compare case-insensitively, so "A.JPG" is image/jpeg, and a file with no
            // extension is taken as PNG, so its bytes must then sniff as PNG.
            const std::wstring extension = ToAsciiLower(platform::WideFromPath(file.extension()));
            if (extension == L".svg")
                return "image/svg+xml";
            if (extension == L".jpg" || extension == L".jpeg")
                return "image/jpeg";
            if (extension == L".gif")
                return "image/gif";
            return "image/png";
        }
    }

    Result<PictureBytes> DecodePictureBytes(std::span<const std::uint8_t> bytes, std::string_view mediaType,
                                            const PictureSettings& settings)
    {
        if (mediaType == "image/svg+xml")
            return RenderPrepared(PrepareSvgMarkup(bytes, settings.mappings), settings.dpi);
        const RasterFormat declared = RasterFormatOfMediaType(mediaType);
        if (declared == RasterFormat::Unknown)
            return Unsupported(L"Unsupported picture type " + MediaTypeText(mediaType) +
                               L": expected image/png, image/jpeg, image/gif or image/svg+xml");
        // The declared type must agree with the signature: PNG bytes under image/jpeg are
        // Malformed, not passed through.
        if (SniffRasterFormat(bytes) != declared)
            return Error{ErrorKind::Malformed,
                         L"Picture data does not match its declared type " + MediaTypeText(mediaType), {}};
        return PictureBytes(bytes.begin(), bytes.end());
    }

    Result<PictureBytes> DecodePictureText(std::wstring_view source, const PictureSettings& settings)
    {
        // Only a byte-order mark at the very start is removed, before any white space is trimmed.
        if (source.starts_with(L'\xFEFF'))
            source.remove_prefix(1);
        const std::wstring_view text = TrimHtmlWhitespace(source);
        if (text.empty())
            return Error{ErrorKind::InvalidArgument, L"Picture source is empty", {}};
        // Any text starting with '<' after trimming is taken as inline SVG.
        if (text.front() == L'<')
            return RenderPrepared(PrepareSvgMarkup(text, settings.mappings), settings.dpi);
        if (!LooksLikeDataUrl(text))
            return Unsupported(L"Unsupported picture source: expected a data URL or inline SVG markup");
        Result<DataUrl> url = DecodeDataUrl(text);
        if (!url)
            return std::move(url).error();
        return DecodePictureBytes(url->bytes, url->mediaType, settings);
    }

    Result<PictureBytes> LoadPictureSource(std::wstring_view source, const std::filesystem::path& baseDirectory,
                                           platform::FileSystem& files, const PictureSettings& settings)
    {
        const std::wstring_view text = TrimHtmlWhitespace(source);
        // Empty text goes to DecodePictureText as well, which reports it as InvalidArgument.
        if (text.empty() || LooksLikeDataUrl(text))
            return DecodePictureText(text, settings);
        if (StartsWithAsciiNoCase(text, L"http:") || StartsWithAsciiNoCase(text, L"https:"))
            return Unsupported(L"Unsupported picture source: pictures are not fetched from the network");
        std::filesystem::path file = platform::PathFromWide(std::wstring(
            StartsWithAsciiNoCase(text, L"file://") ? text.substr(7) : text));
        if (file.is_relative())
            file = baseDirectory / file;
        Result<std::string> bytes = platform::ReadWholeFile(files, file);
        // The read error is passed to InContext with a message naming the path that was tried.
        if (!bytes)
            return InContext(std::move(bytes).error(),
                             L"Unsupported picture source: could not read " + platform::WideFromPath(file));
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
        return DecodePictureBytes(std::span<const std::uint8_t>(data, bytes->size()), MediaTypeOfFile(file), settings);
    }
}
