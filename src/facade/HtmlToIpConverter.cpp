#include <HtmlToIp/HtmlToIpConverter.h>

#include "common/HelperThread.h"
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
        // Opens Convert's document while the HTML file is prepared.
        HelperThread opener;
        // Renders the texts of Convert's file beside its walk. Prepare, which
        // may run on several threads at once, renders on its caller's.
        HelperThread renderer;

        // Prepare, for a converter that may have no state; for Convert,
        // which runs one at a time, with the texts rendered on renderer.
        // Hidden: the members of a class nested in an exported one are
        // exported too, and this is no part of the library's interface.
#if defined(__GNUC__) && !defined(_WIN32)
        __attribute__((visibility("hidden")))
#endif
        static PreparedSection PrepareFile(Impl* impl, const std::wstring& htmlPath, bool renderBeside);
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

    struct PreparedSection::Impl
    {
        std::wstring htmlPath;
        Section section;
        // Found while reading; the store's own follow them.
        StoreWarnings warnings;
        // The public text of the failure that stopped preparing, if one did.
        std::optional<std::wstring> failure;
        // A failure of the converter or of the input path's form comes before
        // any check of the output path; every other failure after it.
        bool failedBeforeOutputCheck = false;
        // The document Convert opened (and locked) for this section while it
        // prepared it; Append opens the document itself when it is not there.
        std::unique_ptr<IpDocumentStore> store;
    };

    PreparedSection::PreparedSection() noexcept = default;
    PreparedSection::~PreparedSection() = default;
    PreparedSection::PreparedSection(PreparedSection&&) noexcept = default;
    PreparedSection& PreparedSection::operator=(PreparedSection&&) noexcept = default;

    PreparedSection::operator bool() const noexcept { return impl && !impl->failure; }

    const std::wstring& PreparedSection::HtmlPath() const noexcept
    {
        static const std::wstring none;
        return impl ? impl->htmlPath : none;
    }

    namespace
    {
        struct ConversionSettings
        {
            const ElementPresenter& presenter;
            const UnitMappings& unitMappings;
            const fs::path& pictureFolder;
            HelperThread* renderer; // null: texts are rendered on the caller's thread
        };

        Result<void> CheckInputPath(const std::wstring& htmlPath)
        {
            if (htmlPath.empty())
                return InvalidArgument(L"Empty input path");
            if (!IsValidPath(htmlPath))
                return InvalidArgument(L"Invalid input path: " + htmlPath);
            return Success();
        }

        // Reads the HTML file and walks it into section's records.
        Result<void> ReadSection(const ConversionSettings& settings, const std::wstring& htmlPath, Section& section,
                                 StoreWarnings& warnings)
        {
            platform::FileSystem& files = platform::SystemFileSystem();
            const fs::path input = platform::PathFromWide(htmlPath);
            Result<std::string> bytes = platform::ReadWholeFile(files, input, kMaxHtmlFileBytes);
            if (!bytes)
                return InContext(std::move(bytes).error(), L"Could not open " + htmlPath);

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
            context.renderer = settings.renderer;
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
            return Success();
        }

        // The public text of a failed conversion of htmlPath.
        std::wstring ConversionFailureText(const Error& error, const std::wstring& htmlPath)
        {
            return error.kind == ErrorKind::OutOfMemory ? FailureText(error, L"converting", htmlPath) : ErrorText(error);
        }
    }

    namespace
    {
        // Opening an existing document reads and checks its last frames: on
        // a second core, this happens while the HTML file is prepared. Only
        // an open that writes nothing is done early, so that a file that
        // fails to convert leaves the document as it was; and only while no
        // other writer holds the document, so that nobody waits twice.
        class EarlyOpening
        {
        public:
            EarlyOpening(HelperThread& helper, const std::wstring& ipPath) noexcept : helper_(helper)
            {
                try
                {
                    Result<fs::path> output = CheckOutputPath(ipPath);
                    if (!output)
                        return;
                    path_ = std::move(*output);
                    (void)helper_.Start(&EarlyOpening::Run, this); // without a thread, Append opens it
                }
                catch (const std::bad_alloc&)
                {
                    // Append opens the document itself.
                }
            }
            ~EarlyOpening() { helper_.Wait(); }
            EarlyOpening(const EarlyOpening&) = delete;
            EarlyOpening& operator=(const EarlyOpening&) = delete;

            // The store opened, if any.
            std::unique_ptr<IpDocumentStore> Take() noexcept
            {
                helper_.Wait();
                return std::move(store_);
            }

        private:
            static void Run(void* context) noexcept
            {
                auto& self = *static_cast<EarlyOpening*>(context);
                try
                {
                    auto opened = IpDocumentStore::OpenIfSound(platform::SystemFileSystem(), self.path_);
                    if (opened)
                        self.store_ = std::move(*opened);
                }
                catch (...)
                {
                    // Append opens the document itself and meets the failure there.
                }
            }

            HelperThread& helper_;
            fs::path path_;
            std::unique_ptr<IpDocumentStore> store_;
        };
    }

    std::wstring HtmlToIpConverter::Convert(const std::wstring& htmlPath, const std::wstring& ipPath)
    {
        if (!impl)
            return Append(Prepare(htmlPath), ipPath);
        EarlyOpening early(impl->opener, ipPath);
        PreparedSection prepared = Impl::PrepareFile(impl.get(), htmlPath, true);
        std::unique_ptr<IpDocumentStore> store = early.Take();
        if (prepared.impl)
            prepared.impl->store = std::move(store);
        return Append(std::move(prepared), ipPath);
    }

    PreparedSection HtmlToIpConverter::Prepare(const std::wstring& htmlPath) const
    {
        return Impl::PrepareFile(impl.get(), htmlPath, false);
    }

    PreparedSection HtmlToIpConverter::Impl::PrepareFile(Impl* impl, const std::wstring& htmlPath, bool renderBeside)
    {
        PreparedSection prepared;
        PublicCall(
            [&] {
                prepared.impl = std::make_unique<PreparedSection::Impl>();
                PreparedSection::Impl& made = *prepared.impl;
                made.htmlPath = htmlPath;
                Result<void> checked =
                    impl ? CheckInputPath(htmlPath)
                         : InvalidArgument(L"The converter has no state (it was moved from, or could not be initialised)");
                if (!checked)
                {
                    made.failure = ErrorText(checked.error());
                    made.failedBeforeOutputCheck = true;
                    return;
                }
                const Result<void> read = ReadSection({*impl->presenter, impl->unitMappings, impl->pictureFolder,
                                                       renderBeside ? &impl->renderer : nullptr},
                                                      htmlPath, made.section, made.warnings);
                if (!read)
                {
                    made.section = Section();
                    made.failure = ConversionFailureText(read.error(), htmlPath);
                }
            },
            [&](const Error& error) {
                if (!prepared.impl)
                {
                    prepared.outOfMemory = true;
                    return;
                }
                std::vector<ContentRecord>().swap(prepared.impl->section.records);
                prepared.impl->failure = FailureText(error, L"converting", htmlPath);
            });
        return prepared;
    }

    std::wstring HtmlToIpConverter::Append(PreparedSection&& section, const std::wstring& ipPath) const
    {
        // Used up whatever the outcome.
        PreparedSection taken = std::move(section);
        return PublicCall(
            [&] {
                if (!taken.impl)
                    return std::wstring(taken.outOfMemory ? L"Error: Out of memory"
                                                          : L"Error: Nothing to append: the prepared section is "
                                                            L"empty (appended already, or moved from)");
                PreparedSection::Impl& prepared = *taken.impl;
                if (prepared.failure && prepared.failedBeforeOutputCheck)
                    return std::move(*prepared.failure);
                const Result<fs::path> output = CheckOutputPath(ipPath);
                if (!output)
                    return ErrorText(output.error());
                if (prepared.failure)
                    return std::move(*prepared.failure);

                StoreWarnings& warnings = prepared.warnings;
                auto store = prepared.store
                                 ? Result<std::unique_ptr<IpDocumentStore>>(std::move(prepared.store))
                                 : IpDocumentStore::Open(platform::SystemFileSystem(), *output, warnings);
                const Result<void> appended =
                    store ? (*store)->AppendSection(prepared.section, prepared.htmlPath, warnings)
                          : Result<void>(std::move(store).error());
                if (!appended)
                    return ConversionFailureText(appended.error(), prepared.htmlPath);
                return JoinWarnings(warnings);
            },
            [&](const Error& error) { return FailureText(error, L"converting", taken.HtmlPath()); });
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
