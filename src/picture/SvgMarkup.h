#pragma once
// Makes SVG markup from an HTML document ready for a stand-alone SVG
// renderer: the root gets the SVG (and XLink) namespace that HTML implies,
// every quantity element shows its value in display units, and the result is
// UTF-8. A DOCTYPE and its entity declarations are dropped, so entity
// expansion and external entities never reach the renderer.

#include "common/Result.h"

#include <HtmlToIp/Types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    inline constexpr std::wstring_view kSvgNamespace = L"http://www.w3.org/2000/svg";
    inline constexpr std::wstring_view kXlinkNamespace = L"http://www.w3.org/1999/xlink";

    // ErrorKind::Malformed when the markup is not well-formed XML or its root
    // is not an svg element; OutOfMemory when pugixml could not allocate.
    Result<std::string> PrepareSvgMarkup(std::wstring_view markup, const UnitMappings& mappings);

    // The same for encoded bytes (UTF-8 unless a byte-order mark or the XML
    // declaration says otherwise).
    Result<std::string> PrepareSvgMarkup(std::span<const std::uint8_t> bytes, const UnitMappings& mappings);
}
