/*
 * Reads the metadata tags written in formula text as %{name:value,...}% and measures the display
 * text that follows a tag. ReadMetadataTag splits the body into name:value items, validates each
 * one and sorts the tag into a translation key or a unit. DisplayTextLength then bounds the text
 * that the reference replaces, and TranslationReference and UnitReference build the #[...]#
 * strings put in its place.
 */
#include "latex/MetadataTags.h"

#include "common/AsciiText.h"

#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

        // Characters a value cannot hold: they delimit tags and references.
        bool IsReservedInValue(wchar_t c)
        {
            // A value can hold no comma or line end anyway, since the body is split at commas and
            // ends before a line end. A colon is allowed, because only the first colon in an item
            // splits it.
            return c == L',' || c == L';' || c == L'%' || c == L'{' || c == L'}' || c == L'[' ||
                   c == L']' || c == L'#' || IsIpLineEnd(c);
        }

        bool IsNameChar(wchar_t c)
        {
            return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || IsDigit(c) || c == L'-' || c == L'_';
        }

        // Ends a display text.
        bool IsDisplayStop(wchar_t c)
        {
            // Blanks are not stops, so a display text may span words such as 5 kN; a minus or plus
            // ends it except as a leading sign.
            static constexpr std::wstring_view stops = L"%\\{}$&^_~#+-*/=<>()[]|,;:";
            return IsIpLineEnd(c) || stops.find(c) != std::wstring_view::npos;
        }
    }

    std::optional<MetadataTag> ReadMetadataTag(std::wstring_view text, std::size_t pos)
    {
        if (text.substr(pos, 2) != L"%{")
            return std::nullopt;
        // The first "}" closes the tag; values cannot hold one.
        const std::size_t bodyBegin = pos + 2;
        std::size_t close = bodyBegin;
        // The body ends at the first }, or at a line end, which makes the tag invalid.
        while (close < text.size() && text[close] != L'}' && !IsIpLineEnd(text[close]))
            ++close;
        // The closing } must be followed directly by %; the size test keeps close + 1 in range.
        if (close + 1 >= text.size() || text[close] != L'}' || text[close + 1] != L'%')
            return std::nullopt;

        std::vector<std::wstring> seen;
        MetadataTag tag;
        bool hasKey = false, hasUnit = false, hasQuantity = false;
        std::wstring_view body = text.substr(bodyBegin, close - bodyBegin);
        for (;;)
        {
            // Each comma ends an item, so an empty body or a trailing comma leaves an item without
            // a colon and rejects the tag.
            const std::size_t comma = body.find(L',');
            const std::wstring_view item = body.substr(0, comma);
            const std::size_t colon = item.find(L':');
            if (colon == std::wstring_view::npos)
                return std::nullopt;
            const std::wstring_view rawName = TrimIpBlanks(item.substr(0, colon));
            const std::wstring_view value = TrimIpBlanks(item.substr(colon + 1));
            if (rawName.empty() || value.empty())
                return std::nullopt;
            for (wchar_t c : rawName)
                if (!IsNameChar(c))
                    return std::nullopt;
            for (wchar_t c : value)
                if (IsReservedInValue(c))
                    return std::nullopt;
            // Names compare without letter case: DT-U and dt-u are the same name and cannot both
            // appear.
            const std::wstring name = ToAsciiLower(rawName);
            for (const std::wstring& earlier : seen)
                if (earlier == name)
                    return std::nullopt;
            seen.push_back(name);

            if (name == L"dt-k")
            {
                tag.key = value;
                hasKey = true;
            }
            else if (name == L"dt-u")
            {
                tag.unit = value;
                hasUnit = true;
            }
            else if (name == L"dt-t")
            {
                tag.quantity = value;
                hasQuantity = true;
            }
            else if (name == L"dt-v")
                tag.value = value;
            // Other names are left for later uses of the tags.

            if (comma == std::wstring_view::npos)
                break;
            body.remove_prefix(comma + 1);
        }

        // dt-k decides the kind even when unit fields are present. A unit tag needs both dt-u and
        // dt-t, and dt-v defaults to empty.
        if (hasKey)
            tag.kind = MetadataTag::Kind::TranslationKey;
        else if (hasUnit && hasQuantity)
            tag.kind = MetadataTag::Kind::Unit;
        else
            return std::nullopt;
        // %{a:b}% at pos 0 has close 5, so its length is 7.
        tag.length = close + 2 - pos;
        return tag;
    }

    std::size_t DisplayTextLength(std::wstring_view text, std::size_t pos)
    {
        // After a tag, " -5 kN = x" gives start 1. The sign is taken, the run stops at =, and its
        // trailing blank is dropped, giving length 6 with the leading blank counted.
        std::size_t start = pos;
        while (start < text.size() && IsIpBlank(text[start]))
            ++start;
        std::size_t end = start;
        // A signed number may open the display text ("-5 kN").
        if (end + 1 < text.size() && (text[end] == L'-' || text[end] == L'+') && IsDigit(text[end + 1]))
            ++end;
        while (end < text.size() && !IsDisplayStop(text[end]))
            ++end;
        while (end > start && IsIpBlank(text[end - 1]))
            --end;
        // Returning 0 for an empty run keeps the blanks after the tag in the formula instead of
        // consuming them.
        return end == start ? 0 : end - pos;
    }

    std::wstring TranslationReference(std::wstring_view key)
    {
        // The key is placed unchanged between the #[X; opener and a fixed suffix. Keys from
        // ReadMetadataTag hold no ;, ] or #, so none of them can end the reference early.
        std::wstring reference = L"#[X;";
        reference.append(key);
        reference.append(L";Brindle\\EWN\\dce_lang_en]#");
        return reference;
    }

    std::wstring UnitReference(const MetadataTag& tag)
    {
        // Quantity force, unit kN and value 5 give #[U;force;kN;5]#; an empty dt-v leaves the last
        // field empty.
        return L"#[U;" + tag.quantity + L";" + tag.unit + L";" + tag.value + L"]#";
    }
}
