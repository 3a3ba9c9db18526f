#pragma once
/// @file
/// Decodes the pictures of an HTML document (data URLs and inline SVG) into
/// encoded bitmaps; SVG is rendered to PNG after its quantities are shown in
/// display units. Never throws.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/Types.h>

#include <map>
#include <string>
#include <utility>

namespace HtmlToIp
{
    /// Turns a picture source into an encoded bitmap, with unit mappings for SVG quantities.
    class HTMLTOIP_API PictureParser
    {
    public:
        /// A parser without unit mappings.
        HTMLTOIP_HEADER_API PictureParser() {}
        /// Destroys the parser.
        HTMLTOIP_HEADER_API ~PictureParser() {}
        /// A parser with a copy of other's unit mappings.
        HTMLTOIP_HEADER_API PictureParser(const PictureParser& other) : unitMappings(other.unitMappings) {}
        /// Takes other's unit mappings over; other is left without any.
        HTMLTOIP_HEADER_API PictureParser(PictureParser&& other) noexcept
            : unitMappings(std::move(other.unitMappings))
        {
            other.unitMappings.clear();
        }
        /// Copies other's unit mappings.
        HTMLTOIP_HEADER_API PictureParser& operator=(const PictureParser& other)
        {
            if (this != &other)
                unitMappings = other.unitMappings;
            return *this;
        }
        /// Takes other's unit mappings over; other is left without any.
        HTMLTOIP_HEADER_API PictureParser& operator=(PictureParser&& other) noexcept
        {
            if (this != &other)
            {
                unitMappings = std::move(other.unitMappings);
                other.unitMappings.clear();
            }
            return *this;
        }

        /// The picture of source: a data URL (PNG, JPEG, GIF or SVG; base64
        /// or percent-encoded) or inline SVG markup. A source that cannot be
        /// decoded gives a picture with an errorMessage.
        [[nodiscard]] IpPicture Parse(const std::wstring& source) const;

        /// Replaces the whole table of unit mappings.
        void SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings);

    private:
        // Resolution at which SVG is rendered, in dots per inch.
        HTMLTOIP_HEADER_API static constexpr double DPI = 96.0;

        std::map<std::wstring, UnitDisplayInfo> unitMappings;
    };
}
