#pragma once
/// @file
/// Converts HTML files into IP documents with their two state files
/// (format in docs/ip-format.md). No operation throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/Types.h>

#include <map>
#include <memory>
#include <string>

namespace HtmlToIp
{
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
        /// warning, and a text containing "Error" for a failure.
        [[nodiscard]] std::wstring Convert(const std::wstring& htmlPath, const std::wstring& ipPath);

        /// Writes the document with no sections, keeping its header state
        /// file. Returns what Convert returns.
        [[nodiscard]] std::wstring WriteEmptyIPs(const std::wstring& ipPath) const;

        /// Unit mappings for later conversions.
        void SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings);

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
