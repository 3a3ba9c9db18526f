#pragma once
/// @file
/// Utilities on HTML element nodes and the library's fixed tables. None throws.
/// The nodes are those of pugixml built for wchar_t (HtmlToIp::pugixml_wide).

#include <HtmlToIp/Export.h>
#include <HtmlToIp/Types.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace HtmlToIp
{
    /// Utilities on HTML element nodes and the library's fixed tables.
    namespace CommonTestable
    {
        /// The names in the element's class attribute, in order; empty for a null node.
        [[nodiscard]] HTMLTOIP_API std::vector<std::wstring> GetClasses(const pugi::xml_node& node);

        /// The element's content as HTML; empty for a null node.
        [[nodiscard]] HTMLTOIP_API std::wstring GetInnerHtml(const pugi::xml_node& node);

        /// The element itself as HTML; empty for a null node.
        [[nodiscard]] HTMLTOIP_API std::wstring GetOuterHtml(const pugi::xml_node& node);

        /// Quantity name to unit-category key and factor to SI (docs/conversion-map.md).
        [[nodiscard]] HTMLTOIP_API const ConversionMap& GetConversionMap();
    }
}
