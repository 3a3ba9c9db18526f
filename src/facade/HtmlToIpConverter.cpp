#include <HtmlToIp/HtmlToIpConverter.h>

#include "converter/IpDocumentStore.h"
#include "css/ElementPresentation.h"
#include "facade/PublicCall.h"
#include "facade/StyleSheetLocation.h"
#include "html/HtmlReader.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "table/TableBuilder.h"
#include "walker/HtmlDocumentWalker.h"

#include <HtmlToIp/CssParser.h>

#include <filesystem>
#include <optional>

namespace HtmlToIp
{
    namespace fs = std::filesystem;
    using namespace detail;

    struct HtmlToIpConverter::Impl
    {
        CssParser css;
        // The sheet compiled once, for every element of every conversion.
        std::optional<ElementPresenter> presenter;
        UnitMappings unitMappings;
        // Where img files may be read from; empty: each HTML file's folder.
        std::filesystem::path pictureFolder;
    };

    namespace
    {
        // Characters no Windows path may hold; elsewhere only NUL is barred.
        bool IsValidPath(const std::wstring& path)
        {
            if (path.find(L'\0') != std::wstring::npos)
                return false;
#if defined(_WIN32)
            for (std::size_t i = 0; i < path.size(); ++i)
            {
                const wchar_t c = path[i];
                if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
                    return false;
                if (c == L':' && i != 1 && !(i > 3 && path.rfind(L"\\\\?\\", 0) == 0))
                    return false;
            }
#endif
            return true;
        }

        std::wstring JoinWarnings(const std::vector<std::wstring>& warnings)
        {
            std::wstring text;
            for (const auto& warning : warnings)
            {
                if (!text.empty())
                    text += L"\n";
                text += warning;
            }
            return text;
        }

        // Names the input by its role, not its path: a warning never contains "Error".
        std::wstring DepthCapWarning(std::size_t flattened)
        {
            return L"Warning: the HTML file nests elements deeper than " + std::to_wstring(kMaxHtmlTreeDepth) +
                   L" levels; " + std::to_wstring(flattened) +
                   L" elements below that depth were flattened into their ancestor, keeping their text";
        }

        // What the walk could not keep, as warnings naming no path.
        void AddWalkWarnings(const WalkReport& report, StoreWarnings& warnings)
        {
            if (report.refusedPictures > 0)
                warnings.push_back(L"Warning: " + std::to_wstring(report.refusedPictures) +
                                   L" picture files were refused: only regular files inside the picture folder are "
                                   L"read, never URLs; the document names each one");
            if (report.failedPictures > 0)
                warnings.push_back(L"Warning: " + std::to_wstring(report.failedPictures) +
                                   L" pictures could not be loaded; the document gives each one's reason");
            if (report.cappedTables > 0)
                warnings.push_back(L"Warning: " + std::to_wstring(report.cappedTables) +
                                   L" tables would have more than " + std::to_wstring(kMaxTableCells) +
                                   L" cells with their spans expanded; their cells were kept without spans");
            if (!report.omittedElements.empty())
            {
                std::wstring names;
                for (const auto& name : report.omittedElements)
                    names += (names.empty() ? L"" : L", ") + name;
                warnings.push_back(L"Warning: content that has no IP form was left out: " + names);
            }
        }

        Error InvalidArgument(std::wstring message) { return Error{ErrorKind::InvalidArgument, std::move(message), {}}; }

        Result<fs::path> CheckOutputPath(const std::wstring& ipPath)
        {
            if (ipPath.empty())
                return InvalidArgument(L"Empty output path");
            if (!IsValidPath(ipPath))
                return InvalidArgument(L"Invalid output path: " + ipPath);
            std::error_code ec;
            const fs::path path = platform::PathFromWide(ipPath);
            if (fs::is_directory(path, ec))
                return InvalidArgument(L"The output path is a directory: " + ipPath);
            const fs::path parent = path.parent_path();
            if (!parent.empty() && !fs::is_directory(parent, ec))
                return InvalidArgument(L"The output directory does not exist: " + platform::WideFromPath(parent));
            return path;
        }

        // The public result of Convert and WriteEmptyIPs: "" or the warnings
        // (texts without "Error") on success, an error text otherwise.
        std::wstring PublicText(const Result<void>& outcome, const StoreWarnings& warnings)
        {
            if (!outcome)
                return ErrorText(outcome.error());
            return JoinWarnings(warnings);
        }

        // The public text of a failure that escaped as an exception. Must not
        // throw: a second failure to allocate keeps the shortest text.
        std::wstring FailureText(const Error& error, const wchar_t* activity, const std::wstring& path) noexcept
        {
            try
            {
                return error.kind == ErrorKind::OutOfMemory
                           ? std::wstring(L"Error: Out of memory while ") + activity + L" " + path
                           : std::wstring(L"Error: Unexpected failure while ") + activity + L" " + path;
            }
            catch (const std::bad_alloc&)
            {
                return L"Error: Out of memory"; // may fail too: then the process cannot go on (noexcept)
            }
        }
    }

    HtmlToIpConverter::HtmlToIpConverter(const std::wstring& cssPath)
    {
        // Without memory for even the built-in sheet every call reports an error.
        PublicCall(
            [&] {
                auto made = std::make_unique<Impl>();
                LoadConverterStyleSheet(cssPath, made->css);
                made->presenter.emplace(&made->css.rules);
                impl = std::move(made);
            },
            [](const Error&) {});
    }

    HtmlToIpConverter::~HtmlToIpConverter() = default;
    HtmlToIpConverter::HtmlToIpConverter(HtmlToIpConverter&&) noexcept = default;
    HtmlToIpConverter& HtmlToIpConverter::operator=(HtmlToIpConverter&&) noexcept = default;

    namespace
    {
        struct ConversionSettings
        {
            const ElementPresenter& presenter;
            const UnitMappings& unitMappings;
            const fs::path& pictureFolder;
        };

        Result<void> ConvertFile(const ConversionSettings& settings, const std::wstring& htmlPath,
                                 const std::wstring& ipPath, StoreWarnings& warnings)
        {
            if (htmlPath.empty())
                return InvalidArgument(L"Empty input path");
            if (!IsValidPath(htmlPath))
                return InvalidArgument(L"Invalid input path: " + htmlPath);
            const Result<fs::path> output = CheckOutputPath(ipPath);
            if (!output)
                return output.error();

            platform::FileSystem& files = platform::SystemFileSystem();
            const fs::path input = platform::PathFromWide(htmlPath);
            Result<std::string> bytes = platform::ReadWholeFile(files, input, kMaxHtmlFileBytes);
            if (!bytes)
                return InContext(std::move(bytes).error(), L"Could not open " + htmlPath);

            Section section;
            {
                HtmlParseReport parseReport;
                DecodedHtml decoded = DecodeHtmlToUtf8(std::move(*bytes));
                if (!decoded.warning.empty())
                    warnings.push_back(std::move(decoded.warning));
                WalkReport walkReport;
                WalkContext context;
                context.presenter = &settings.presenter;
                context.unitMappings = &settings.unitMappings;
                context.files = &files;
                context.baseDirectory = input.parent_path();
                context.allowedFolder = settings.pictureFolder.empty() ? context.baseDirectory : settings.pictureFolder;
                context.report = &walkReport;
                // Parsed and walked in pieces: the whole tree is never held at once.
                Result<std::vector<ContentRecord>> records = WalkHtmlUtf8(decoded.utf8, context, &parseReport);
                if (!records)
                    return records.error().kind == ErrorKind::OutOfMemory
                               ? std::move(records).error()
                               : Error{records.error().kind, L"Could not parse the HTML of " + htmlPath, {}};
                if (parseReport.flattenedElements > 0)
                    warnings.push_back(DepthCapWarning(parseReport.flattenedElements));
                section.records = std::move(*records);
                AddWalkWarnings(walkReport, warnings);
            }

            auto store = IpDocumentStore::Open(files, *output, warnings);
            if (!store)
                return std::move(store).error();
            return (*store)->AppendSection(section, htmlPath, warnings);
        }
    }

    std::wstring HtmlToIpConverter::Convert(const std::wstring& htmlPath, const std::wstring& ipPath)
    {
        return PublicCall(
            [&] {
                if (!impl)
                    return std::wstring(L"Error: The converter has no state (it was moved from, or could not be initialised)");
                StoreWarnings warnings;
                const Result<void> converted = ConvertFile({*impl->presenter, impl->unitMappings, impl->pictureFolder}, htmlPath, ipPath, warnings);
                if (!converted && converted.error().kind == ErrorKind::OutOfMemory)
                    return FailureText(converted.error(), L"converting", htmlPath);
                return PublicText(converted, warnings);
            },
            [&](const Error& error) { return FailureText(error, L"converting", htmlPath); });
    }

    std::wstring HtmlToIpConverter::WriteEmptyIPs(const std::wstring& ipPath) const
    {
        return PublicCall(
            [&] {
                const Result<fs::path> output = CheckOutputPath(ipPath);
                if (!output)
                    return ErrorText(output.error());
                StoreWarnings warnings;
                auto store = IpDocumentStore::Open(platform::SystemFileSystem(), *output, warnings);
                const Result<void> written = store ? (*store)->ResetToEmpty() : Result<void>(store.error());
                if (!written && written.error().kind == ErrorKind::OutOfMemory)
                    return FailureText(written.error(), L"writing", ipPath);
                return PublicText(written, warnings);
            },
            [&](const Error& error) { return FailureText(error, L"writing", ipPath); });
    }

    void HtmlToIpConverter::SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings)
    {
        // Copied first: running out of memory on the way leaves the previous mappings whole.
        PublicCall(
            [&] {
                if (!impl)
                    return;
                UnitMappings copy = mappings;
                impl->unitMappings.swap(copy);
            },
            [](const Error&) {});
    }

    void HtmlToIpConverter::SetPictureFolder(const std::wstring& folder)
    {
        PublicCall(
            [&] {
                if (impl)
                    impl->pictureFolder = platform::PathFromWide(folder);
            },
            [](const Error&) {});
    }
}
