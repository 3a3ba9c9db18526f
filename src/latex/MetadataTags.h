#pragma once
// The metadata tags of a formula, "%{name:value,...}%", and the references
// that replace them (grammar in docs/latex-tags.md).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    struct MetadataTag
    {
        enum class Kind
        {
            TranslationKey,  // dt-k
            Unit,            // dt-u and dt-t, optionally dt-v
        };

        Kind kind = Kind::TranslationKey;
        std::size_t length = 0;  // characters from "%{" to "}%" inclusive
        std::wstring key;        // dt-k
        std::wstring unit;       // dt-u
        std::wstring quantity;   // dt-t
        std::wstring value;      // dt-v, may be empty
    };

    // The tag that starts at text[pos] ("%{"); nothing when none starts
    // there or it is malformed (unclosed on its line, a value with a
    // reserved character, a repeated name, neither dt-k nor dt-u with dt-t).
    std::optional<MetadataTag> ReadMetadataTag(std::wstring_view text, std::size_t pos);

    // The display text a tag ending at pos replaces: blanks, then a run up
    // to the next line end, tag or comment, LaTeX command, group, math
    // delimiter or operator; the run's trailing blanks are not part of it.
    // Returns the number of characters from pos that belong to it (0 when
    // the run is empty, so that a lone blank after a tag stays).
    std::size_t DisplayTextLength(std::wstring_view text, std::size_t pos);

    std::wstring TranslationReference(std::wstring_view key);
    std::wstring UnitReference(const MetadataTag& tag);
}
