#pragma once
/// @file
/// Converts HTML files into IP documents with their two state files
/// (format in docs/ip-format.md). No operation throws.
///
/// Convert does the whole conversion of one file. To convert many files on
/// several threads, split it: Prepare reads and walks an HTML file into a
/// PreparedSection (the expensive part, safe on several threads at once),
/// and Append writes prepared sections into the document one at a time, in
/// the order the caller chooses. Prepare followed by Append gives exactly
/// the result text and the document bytes that Convert gives.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/Types.h>

#include <map>
#include <memory>
#include <string>

namespace HtmlToIp
{
    class HtmlToIpConverter;

    /// An HTML file read and walked into a section, ready to be appended to
    /// an IP document by HtmlToIpConverter::Append; or the failure that
    /// stopped it, which Append reports. Made by HtmlToIpConverter::Prepare.
    /// Movable, not copyable; holds no file open.
    class HTMLTOIP_API PreparedSection
    {
    public:
        /// An empty object: appending it is an error.
        PreparedSection() noexcept;
        /// Releases the section.
        ~PreparedSection();
        PreparedSection(const PreparedSection&) = delete;
        PreparedSection& operator=(const PreparedSection&) = delete;
        /// Takes other's section over; other is left empty.
        PreparedSection(PreparedSection&& other) noexcept;
        /// Takes other's section over; other is left empty.
        PreparedSection& operator=(PreparedSection&& other) noexcept;

        /// True when the HTML file was read into a section; false when
        /// preparing it failed (Append returns the error) or the object is empty.
        explicit operator bool() const noexcept;

        /// The HTML file it was prepared from; empty for an empty object.
        [[nodiscard]] const std::wstring& HtmlPath() const noexcept;

    private:
        friend class HtmlToIpConverter;
        struct Impl;
        std::unique_ptr<Impl> impl;
        // Set when even the record of a failure could not be allocated.
        bool outOfMemory = false;
    };

    /// Converts HTML files into sections of IP documents. Movable, not copyable.
    class HTMLTOIP_API HtmlToIpConverter
    {
    public:
        /// A converter styling with the sheet at cssPath: "" for the built-in
        /// style sheet, a style-sheet file, or a directory holding
        /// Styles/DocumentStyles.css. A missing or invalid path falls back to
        /// the built-in sheet.
        explicit HtmlToIpConverter(const std::wstring& cssPath);
        /// Destroys the converter; no file stays open.
        ~HtmlToIpConverter();
        HtmlToIpConverter(const HtmlToIpConverter&) = delete;
        HtmlToIpConverter& operator=(const HtmlToIpConverter&) = delete;
        /// Takes other's style sheet and unit mappings over. A converter moved
        /// from answers every conversion with an error.
        HtmlToIpConverter(HtmlToIpConverter&& other) noexcept;
        /// Takes other's style sheet and unit mappings over. A converter moved
        /// from answers every conversion with an error.
        HtmlToIpConverter& operator=(HtmlToIpConverter&& other) noexcept;

        /// Appends the content of the HTML file as one new section of the IP
        /// document. Returns "" on success, a text without "Error" for a
        /// warning, and a text containing "Error" for a failure. An existing
        /// document is opened on a second thread while the HTML file is
        /// read, when that needs no change to it; it stays locked until
        /// Convert returns. The file's texts are rendered on a third, beside
        /// its walk. Call Convert on one thread at a time.
        [[nodiscard]] std::wstring Convert(const std::wstring& htmlPath, const std::wstring& ipPath);

        /// Reads the HTML file and walks it into a section, without touching
        /// any IP document: the part of Convert that takes the time. Several
        /// threads may prepare at once with one converter, as long as none
        /// changes it meanwhile (SetUnitMappings, SetPictureFolder,
        /// assignment). A failure is kept in the result for Append to report.
        [[nodiscard]] PreparedSection Prepare(const std::wstring& htmlPath) const;

        /// Appends a prepared section as one new section of the IP document
        /// and returns what Convert would have returned for its HTML file:
        /// "" on success, a text without "Error" for warnings (those found
        /// while preparing first), a text containing "Error" for a failure,
        /// including one kept from Prepare. The section is used up: it is
        /// empty afterwards, whatever the outcome. Appends to one document
        /// from several threads or processes wait for each other.
        [[nodiscard]] std::wstring Append(PreparedSection&& section, const std::wstring& ipPath) const;

        /// Writes the document with no sections, keeping its header state
        /// file. Returns what Convert returns.
        [[nodiscard]] std::wstring WriteEmptyIPs(const std::wstring& ipPath) const;

        /// Unit mappings for later conversions.
        void SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings);

        /// The folder whose tree picture files named by img elements may be
        /// read from, for later conversions; "" (the default) means the folder
        /// of each HTML file. Only regular files whose real path lies inside
        /// it are read (no "../" and no symbolic link leads out), never the
        /// network; a refused picture keeps its reason in the document and
        /// Convert warns (docs/pictures.md).
        void SetPictureFolder(const std::wstring& folder);

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
