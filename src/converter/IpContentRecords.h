#pragma once
// One section of an IP document: its content records in document order, and
// its binary encoding inside a section frame (docs/ip-format.md).

#include "walker/ContentRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace HtmlToIp::detail
{
    struct Section
    {
        std::uint32_t number = 0; // 1 for the first section of a document
        IpSectionStart start;     // name "section_001" ...
        std::vector<ContentRecord> records;
        IpSectionEnd end;
    };

    std::wstring SectionName(std::uint32_t number);

    // Frame kind of a section in an IP document.
    constexpr std::uint16_t kSectionFrameKind = 1;

    // In the current format version.
    std::string EncodeSection(const Section& section);
    // A payload written in format version formatMajor (1 or 2; widths of
    // version 1 have the unit Unknown). Unknown record kinds (from a later
    // minor version) are skipped; nullopt when the payload is malformed.
    std::optional<Section> DecodeSection(std::string_view payload, std::uint16_t formatMajor);
    // Only the section number, without decoding the records.
    std::optional<std::uint32_t> PeekSectionNumber(std::string_view payload);
}
