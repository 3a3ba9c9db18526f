/*
 * Converts one HTML file into a section appended to an IP document store, and can also reset a
 * store to empty. The constructor loads the style sheet into the Impl and compiles it into a
 * presenter; if that throws, impl stays null and Convert reports an error. Convert checks both
 * paths, reads and parses the HTML, walks the tree into records using the shared presenter,
 * picture and formula parsers, then opens the store and appends the section. Each public call
 * returns a wide string: an "Error:" text on failure, otherwise the warnings joined by newlines
 * (empty when there are none), and exceptions are turned into such texts.
 */
#include <HtmlToIp/HtmlToIpConverter.h>

#include "converter/HtmlDocumentWalker.h"
#include "converter/IpDocumentStore.h"
#include "converter/StyleSheetLocation.h"
#include "html/HtmlReader.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "text/ElementPresentation.h"

#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/LatexEquationParser.h>
#include <HtmlToIp/PictureParser.h>

#include <filesystem>
#include <new>
#include <optional>

namespace HtmlToIp
{
    namespace fs = std::filesystem;
    using namespace detail;

    // The presenter keeps a pointer to css, so css is declared first and is destroyed after it;
    // the Impl lives on the heap, so that address never moves.
    struct HtmlToIpConverter::Impl
    {
        CssParser css;
        // The sheet compiled once, for every element of every conversion.
        std::optional<ElementPresenter> presenter;
        PictureParser pictures;
        LatexEquationParser formulas;
    };

    namespace
    {
        // Characters no Windows path may hold; elsewhere only NUL is barred.
        bool IsValidPath(const std::wstring& path)
        {
            // This check applies on every platform; the checks below apply only on Windows.
            if (path.find(L'\0') != std::wstring::npos)
                return false;
#if defined(_WIN32)
            for (std::size_t i = 0; i < path.size(); ++i)
            {
                const wchar_t c = path[i];
                // Control characters below 32 and the reserved characters < > " | ? * are rejected
                // anywhere in the path.
                if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
                    return false;
                if (c == L':' && i != 1 && !(i > 3 && path.rfind(L"\\\\?\\", 0) == 0))
                    return false;
            }
#endif
            return true;
        }

        // Separates warnings with a newline and adds none at the end; an empty list gives an empty
        // string, which callers return to mean success.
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

        std::wstring DepthCapWarning(const std::wstring& htmlPath, std::size_t flattened)
        {
            return L"Warning: " + htmlPath + L" nests elements deeper than " + std::to_wstring(kMaxHtmlTreeDepth) +
                   L" levels; " + std::to_wstring(flattened) +
                   L" elements below that depth were flattened into their ancestor, keeping their text";
        }

        // Returns an empty string when the path is acceptable. The error_code overloads make a
        // failing is_directory count as false instead of throwing. A bare file name has an empty
        // parent and skips the directory check; a missing parent directory is reported, not
        // created.
        std::wstring CheckOutputPath(const std::wstring& ipPath)
        {
            if (ipPath.empty())
                return L"Error: Empty output path";
            if (!IsValidPath(ipPath))
                return L"Error: Invalid output path: " + ipPath;
            std::error_code ec;
            const fs::path path = platform::PathFromWide(ipPath);
            if (fs::is_directory(path, ec))
                return L"Error: The output path is a directory: " + ipPath;
            const fs::path parent = path.parent_path();
            if (!parent.empty() && !fs::is_directory(parent, ec))
                return L"Error: The output directory does not exist: " + platform::WideFromPath(parent);
            return {};
        }
    }

    HtmlToIpConverter::HtmlToIpConverter(const std::wstring& cssPath)
    {
        try
        {
            // The Impl is made first, so any throw below leaves impl null and the presenter is
            // never left half set up.
            impl = std::make_unique<Impl>();
            LoadConverterStyleSheet(cssPath, impl->css);
            // The sheet must be fully loaded before the presenter is built over it.
            impl->presenter.emplace(&impl->css);
        }
        catch (...)
        {
            // Without memory for even the built-in sheet every call reports an error.
            impl.reset();
        }
    }

    HtmlToIpConverter::~HtmlToIpConverter() = default;

    std::wstring HtmlToIpConverter::Convert(const std::wstring& htmlPath, const std::wstring& ipPath)
    {
        try
        {
            if (!impl)
                return L"Error: The converter could not be initialised (out of memory)";
            if (htmlPath.empty())
                return L"Error: Empty input path";
            if (!IsValidPath(htmlPath))
                return L"Error: Invalid input path: " + htmlPath;
            // The output path is checked before the input is read, so a bad output fails without
            // reading anything.
            if (std::wstring problem = CheckOutputPath(ipPath); !problem.empty())
                return problem;

            const fs::path input = platform::PathFromWide(htmlPath);
            std::string bytes;
            std::error_code ec;
            if (!platform::ReadWholeFile(input, bytes, ec))
                return L"Error: Could not open " + htmlPath;

            Section section;
            HtmlParseReport parseReport;
            {
                pugi::xml_document document;
                if (!ParseHtmlDocument(DecodeHtmlBytes(bytes), document, &parseReport))
                    return L"Error: Could not parse the HTML of " + htmlPath;
                // The raw bytes are not needed once they are decoded and parsed, so their memory
                // is released before the walk.
                bytes.clear();
                bytes.shrink_to_fit();
                WalkContext context;
                // presenter is always engaged here, because impl stays non-null only when the
                // constructor got as far as emplace.
                context.presenter = &*impl->presenter;
                context.pictures = &impl->pictures;
                context.formulas = &impl->formulas;
                // Relative picture sources resolve against the HTML file's own directory.
                context.baseDirectory = input.parent_path();
                section.records = WalkHtmlDocument(document, context);
            }

            StoreMessages messages;
            // The depth warning goes in before the store runs, so it comes first among the
            // warnings returned.
            if (parseReport.flattenedElements > 0)
                messages.warnings.push_back(DepthCapWarning(htmlPath, parseReport.flattenedElements));
            auto store = IpDocumentStore::Open(platform::PathFromWide(ipPath), messages);
            // On failure the error text is whatever the store recorded in messages.
            if (!store || !store->AppendSection(section, htmlPath, messages))
                return messages.error;
            return JoinWarnings(messages.warnings);
        }
        catch (const std::bad_alloc&)
        {
            return L"Error: Out of memory while converting " + htmlPath;
        }
        catch (const platform::SimulatedCrash&)
        {
            return L"Error: The conversion of " + htmlPath + L" was interrupted";
        }
        catch (...)
        {
            return L"Error: Unexpected failure while converting " + htmlPath;
        }
    }

    // Uses no Impl member, so it works even when the constructor failed.
    std::wstring HtmlToIpConverter::WriteEmptyIPs(const std::wstring& ipPath) const
    {
        try
        {
            if (std::wstring problem = CheckOutputPath(ipPath); !problem.empty())
                return problem;
            StoreMessages messages;
            auto store = IpDocumentStore::Open(platform::PathFromWide(ipPath), messages);
            if (!store || !store->ResetToEmpty(messages))
                return messages.error;
            return JoinWarnings(messages.warnings);
        }
        catch (const std::bad_alloc&)
        {
            return L"Error: Out of memory while writing " + ipPath;
        }
        catch (const platform::SimulatedCrash&)
        {
            return L"Error: Writing " + ipPath + L" was interrupted";
        }
        catch (...)
        {
            return L"Error: Unexpected failure while writing " + ipPath;
        }
    }

    void HtmlToIpConverter::SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings)
    {
        try
        {
            // With a null impl the mappings are silently ignored.
            if (impl)
                impl->pictures.SetUnitMappings(mappings);
        }
        catch (...)
        {
            // Out of memory: the previous mappings stay.
        }
    }
}
