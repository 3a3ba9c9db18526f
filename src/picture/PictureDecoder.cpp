#include "picture/PictureDecoder.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "picture/DataUrl.h"
#include "picture/ImageSignature.h"
#include "picture/SvgMarkup.h"
#include "picture/SvgRenderer.h"
#include "platform/ContainedPath.h"
#include "platform/PathText.h"

#include <optional>

namespace HtmlToIp::detail
{
    namespace
    {
        using PictureBytes = std::vector<std::uint8_t>;

        Error Unsupported(std::wstring message) { return Error{ErrorKind::Unsupported, std::move(message), {}}; }

        // The last few pictures rendered on this thread. Pages repeat their
        // icons and logos (every page of a site has the same ones), and
        // rendering is a pure function of the markup and the resolution:
        // the SVG reaches no file or network resource. Only small pictures
        // are kept, so the cache stays within a few megabytes.
        class RecentRenders
        {
        public:
            const PictureBytes* Find(const std::string& svg, double dpi) const
            {
                for (const Entry& entry : entries_)
                    if (entry.dpi == dpi && entry.svg == svg)
                        return &entry.png;
                return nullptr;
            }

            void Add(const std::string& svg, double dpi, const PictureBytes& png)
            {
                if (svg.size() > kMaxSvgBytes || png.size() > kMaxPngBytes)
                    return;
                Entry& slot = entries_.size() < kEntries ? entries_.emplace_back() : entries_[next_++ % kEntries];
                slot = Entry{svg, dpi, png};
            }

        private:
            static constexpr std::size_t kEntries = 8;
            static constexpr std::size_t kMaxSvgBytes = 64 * 1024;
            static constexpr std::size_t kMaxPngBytes = 256 * 1024;
            struct Entry
            {
                std::string svg;
                double dpi = 0;
                PictureBytes png;
            };
            std::vector<Entry> entries_;
            std::size_t next_ = 0; // the oldest entry, once all are taken
        };

        Result<PictureBytes> RenderSvg(const std::string& svg, double dpi)
        {
            thread_local RecentRenders recent;
            if (const PictureBytes* known = recent.Find(svg, dpi))
                return *known;
            Result<PictureBytes> png = RenderSvgToPng(svg, dpi);
            if (png)
                recent.Add(svg, dpi, *png);
            return png;
        }

        // Any failure of SVG but running out of memory reads "Failed to convert SVG".
        Result<PictureBytes> RenderPrepared(Result<std::string> svg, double dpi)
        {
            if (!SvgRendererAvailable())
                return Unsupported(std::wstring(kNoSvgRendererMessage));
            if (svg)
            {
                Result<PictureBytes> png = RenderSvg(*svg, dpi);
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
            return mediaType.empty() ? std::wstring(L"(none)") : FromUtf8(mediaType);
        }

        // The media type a picture file's extension names; PNG for any other.
        const char* MediaTypeOfFile(const std::filesystem::path& file)
        {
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
        if (SniffRasterFormat(bytes) != declared)
            return Error{ErrorKind::Malformed,
                         L"Picture data does not match its declared type " + MediaTypeText(mediaType), {}};
        return PictureBytes(bytes.begin(), bytes.end());
    }

    Result<PictureBytes> DecodePictureText(std::wstring_view source, const PictureSettings& settings)
    {
        if (source.starts_with(L'\xFEFF'))
            source.remove_prefix(1);
        const std::wstring_view text = TrimHtmlWhitespace(source);
        if (text.empty())
            return Error{ErrorKind::InvalidArgument, L"Picture source is empty", {}};
        if (text.front() == L'<')
            return RenderPrepared(PrepareSvgMarkup(text, settings.mappings), settings.dpi);
        if (!LooksLikeDataUrl(text))
            return Unsupported(L"Unsupported picture source: expected a data URL or inline SVG markup");
        Result<DataUrl> url = DecodeDataUrl(text);
        if (!url)
            return std::move(url).error();
        return DecodePictureBytes(url->bytes, url->mediaType, settings);
    }

    Result<PictureBytes> DecodeInlineSvg(const pugi::xml_node& svg, const PictureSettings& settings)
    {
        return RenderPrepared(PrepareSvgElement(svg, settings.mappings), settings.dpi);
    }

    namespace
    {
        // The scheme of a URL ("file", "http"), lower case; empty for a path.
        // One letter before the colon is a Windows drive, not a scheme.
        std::wstring SchemeOf(std::wstring_view text)
        {
            std::size_t i = 0;
            auto isLetter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
            if (text.empty() || !isLetter(text[0]))
                return {};
            while (i < text.size() && (isLetter(text[i]) || (text[i] >= L'0' && text[i] <= L'9') || text[i] == L'+' ||
                                       text[i] == L'-' || text[i] == L'.'))
                ++i;
            if (i < 2 || i >= text.size() || text[i] != L':')
                return {};
            return ToAsciiLower(text.substr(0, i));
        }

        // The local path a file: URL names (percent-decoded, without query or
        // fragment); nullopt for one that names another host.
        std::optional<std::filesystem::path> PathOfFileUrl(std::wstring_view url)
        {
            std::wstring_view rest = url.substr(5); // after "file:"
            rest = rest.substr(0, rest.find_first_of(L"?#"));
            if (rest.starts_with(L"//"))
            {
                rest.remove_prefix(2);
                const std::size_t slash = rest.find(L'/');
                const std::wstring_view host = rest.substr(0, slash);
                if (!host.empty() && !EqualsAsciiNoCase(host, L"localhost"))
                    return std::nullopt;
                rest = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash);
            }
            std::wstring decoded = FromUtf8(PercentDecode(ToUtf8(rest)));
#if defined(_WIN32)
            if (decoded.size() >= 3 && decoded[0] == L'/' && decoded[2] == L':')
                decoded.erase(0, 1); // "/C:/dir/picture.png"
#endif
            return platform::PathFromWide(decoded);
        }

        Error Refused(std::wstring_view source, std::wstring_view reason)
        {
            return Error{ErrorKind::Unsupported,
                         std::wstring(kRefusedPicturePrefix) + std::wstring(source) + L" (" + std::wstring(reason) + L")",
                         {}};
        }
    }

    Result<PictureBytes> LoadPictureSource(std::wstring_view source, const PictureFileAccess& access,
                                           const PictureSettings& settings)
    {
        const std::wstring_view text = TrimHtmlWhitespace(source);
        if (text.empty() || LooksLikeDataUrl(text))
            return DecodePictureText(text, settings);
        const std::wstring scheme = SchemeOf(text);
        std::filesystem::path file;
        if (scheme == L"file")
        {
            std::optional<std::filesystem::path> local = PathOfFileUrl(text);
            if (!local)
                return Refused(text, L"a file URL of another host");
            file = std::move(*local);
        }
        else if (!scheme.empty())
        {
            return Refused(text, L"pictures are never fetched from the network or other URLs");
        }
        else
        {
            file = platform::PathFromWide(std::wstring(text));
        }
        if (file.is_relative())
            file = access.baseDirectory / file;

        Result<std::filesystem::path> inside = platform::ResolveInside(access.allowedFolder, file);
        if (!inside)
        {
            if (inside.error().kind == ErrorKind::OutOfMemory)
                return std::move(inside).error();
            // One reason for both: a document must not learn which files exist outside.
            return Refused(text, L"no such file inside the folder pictures are read from");
        }
        Result<std::string> bytes = platform::ReadWholeFile(access.files, *inside, access.maxBytes);
        if (!bytes)
        {
            if (bytes.error().kind == ErrorKind::OutOfMemory)
                return std::move(bytes).error();
            return Refused(text, bytes.error().message);
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
        return DecodePictureBytes(std::span<const std::uint8_t>(data, bytes->size()), MediaTypeOfFile(*inside), settings);
    }
}
