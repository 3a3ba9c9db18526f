#include "picture/PictureDecoder.h"

#include "common/Unicode.h"
#include "picture/DataUrl.h"
#include "picture/ImageSignature.h"
#include "picture/SvgMarkup.h"
#include "picture/SvgRenderer.h"

#include <optional>

namespace HtmlToIp::detail
{
    namespace
    {
        DecodedPicture Failure(std::wstring message) { return {{}, std::move(message)}; }

        DecodedPicture RenderPrepared(const std::optional<std::string>& svg, double dpi)
        {
            if (!SvgRendererAvailable())
                return Failure(std::wstring(kNoSvgRendererMessage));
            if (!svg)
                return Failure(std::wstring(kSvgFailureMessage));
            std::optional<std::vector<std::uint8_t>> png = RenderSvgToPng(*svg, dpi);
            if (!png)
                return Failure(std::wstring(kSvgFailureMessage));
            return {std::move(*png), {}};
        }

        std::wstring_view TrimLeading(std::wstring_view text)
        {
            const std::size_t start = text.find_first_not_of(L" \t\n\r\f\xFEFF");
            return start == std::wstring_view::npos ? std::wstring_view() : text.substr(start);
        }

        std::wstring MediaTypeText(const std::string& mediaType)
        {
            return mediaType.empty() ? std::wstring(L"(none)") : FromUtf8(mediaType);
        }
    }

    DecodedPicture DecodePicture(std::wstring_view source, const UnitMappings& mappings, double dpi)
    {
        const std::wstring_view text = TrimLeading(source);
        if (text.empty())
            return Failure(L"Picture source is empty");
        if (text.front() == L'<')
            return RenderPrepared(PrepareSvgMarkup(text, mappings), dpi);
        if (!LooksLikeDataUrl(text))
            return Failure(L"Unsupported picture source: expected a data URL or inline SVG markup");

        auto decoded = DecodeDataUrl(text);
        if (auto* message = std::get_if<std::wstring>(&decoded))
            return Failure(std::move(*message));
        DataUrl& url = std::get<DataUrl>(decoded);

        if (url.mediaType == "image/svg+xml")
            return RenderPrepared(PrepareSvgMarkup(std::span<const std::uint8_t>(url.bytes), mappings), dpi);

        const RasterFormat declared = RasterFormatOfMediaType(url.mediaType);
        if (declared == RasterFormat::Unknown)
            return Failure(L"Unsupported picture type " + MediaTypeText(url.mediaType) +
                           L": expected image/png, image/jpeg, image/gif or image/svg+xml");
        if (SniffRasterFormat(url.bytes) != declared)
            return Failure(L"Picture data does not match its declared type " + MediaTypeText(url.mediaType));
        return {std::move(url.bytes), {}};
    }
}
