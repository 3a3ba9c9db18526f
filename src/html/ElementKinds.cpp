/*
 * Maps an element's name to its traits through one sorted table of HTML names. A lookup first
 * tries an open-addressing index keyed by exact name, built once from that table. Only a name
 * holding an ASCII capital falls back to a case-insensitive binary search over the same table. A
 * name found by neither gets default traits: the Inline kind with every flag false. IsBlockKind
 * then splits the kinds into blocks and the rest.
 */
#include "html/ElementKinds.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace HtmlToIp::detail
{
    namespace
    {
        using K = ElementKind;

        // One table row: a lower-case element name and the traits it stands for.
        struct Entry
        {
            std::wstring_view name;
            ElementTraits traits;
        };

        // These helpers fill ElementTraits' fields in declaration order (kind, then isVoid, then
        // isRawText), and the other flags keep their defaults. Rows that need preformatted or
        // dropsLeadingNewline spell out all five positions, as listing, pre, plaintext, xmp and
        // textarea do.
        constexpr ElementTraits Kind(K kind) { return {kind}; }
        constexpr ElementTraits Void(K kind) { return {kind, true}; }
        constexpr ElementTraits RawText(K kind) { return {kind, false, true}; }
        // Takes the traits by value and returns the copy with omittedWithWarning set, so it can
        // wrap any helper above or a spelled-out row.
        constexpr ElementTraits Omitted(ElementTraits traits)
        {
            traits.omittedWithWarning = true;
            return traits;
        }

        // Sorted by name, for binary search.
        constexpr Entry kElements[] = {
            {L"address", Kind(K::Paragraph)},
            {L"annotation", Kind(K::NonContent)},     // MathML's other forms of a formula
            {L"annotation-xml", Kind(K::NonContent)},
            {L"area", Void(K::NonContent)},
            {L"article", Kind(K::Container)},
            {L"aside", Kind(K::Container)},
            {L"audio", Omitted(Kind(K::NonContent))},
            {L"base", Void(K::NonContent)},
            {L"basefont", Void(K::Inline)},
            {L"bgsound", Void(K::NonContent)},
            {L"blockquote", Kind(K::Container)},
            {L"body", Kind(K::Container)},
            {L"br", Void(K::LineBreak)},
            {L"button", Omitted(Kind(K::NonContent))},
            {L"canvas", Omitted(Kind(K::NonContent))},
            {L"caption", Kind(K::Paragraph)},
            {L"center", Kind(K::Container)},
            {L"col", Void(K::NonContent)},
            {L"datalist", Kind(K::NonContent)},
            {L"dd", Kind(K::Paragraph)},
            {L"details", Kind(K::Container)},
            {L"dialog", Kind(K::Container)},
            {L"dir", Kind(K::List)},
            {L"div", Kind(K::Container)},
            {L"dl", Kind(K::Container)},
            {L"dt", Kind(K::Paragraph)},
            {L"embed", Omitted(Void(K::NonContent))},
            {L"fieldset", Kind(K::Container)},
            {L"figcaption", Kind(K::Paragraph)},
            {L"figure", Kind(K::Container)},
            {L"footer", Kind(K::Container)},
            {L"form", Kind(K::Container)},
            {L"frame", Omitted(Void(K::NonContent))},
            {L"h1", Kind(K::Heading)},
            {L"h2", Kind(K::Heading)},
            {L"h3", Kind(K::Heading)},
            {L"h4", Kind(K::Heading)},
            {L"h5", Kind(K::Heading)},
            {L"h6", Kind(K::Heading)},
            {L"head", Kind(K::NonContent)},
            {L"header", Kind(K::Container)},
            {L"hgroup", Kind(K::Container)},
            {L"hr", Void(K::Rule)},
            {L"html", Kind(K::Container)},
            {L"iframe", Omitted(RawText(K::NonContent))},
            {L"img", Void(K::Picture)},
            {L"input", Omitted(Void(K::NonContent))},
            {L"keygen", Omitted(Void(K::NonContent))},
            {L"legend", Kind(K::Paragraph)},
            {L"li", Kind(K::Paragraph)},
            {L"link", Void(K::NonContent)},
            {L"listing", {K::Paragraph, false, false, true, true}},
            {L"main", Kind(K::Container)},
            {L"map", Kind(K::NonContent)},
            {L"math", Kind(K::Math)},
            {L"menu", Kind(K::List)},
            {L"meta", Void(K::NonContent)},
            {L"nav", Kind(K::Container)},
            {L"noembed", RawText(K::NonContent)},
            {L"noframes", RawText(K::NonContent)},
            {L"noscript", Kind(K::NonContent)},
            {L"object", Omitted(Kind(K::NonContent))},
            {L"ol", Kind(K::List)},
            {L"optgroup", Kind(K::Container)},
            {L"option", Kind(K::Container)},
            {L"p", Kind(K::Paragraph)},
            {L"param", Void(K::NonContent)},
            {L"plaintext", {K::Paragraph, false, true, true}},
            {L"pre", {K::Paragraph, false, false, true, true}},
            {L"script", RawText(K::NonContent)},
            {L"search", Kind(K::Container)},
            {L"section", Kind(K::Container)},
            {L"select", Omitted(Kind(K::NonContent))},
            {L"source", Void(K::NonContent)},
            {L"style", RawText(K::NonContent)},
            {L"summary", Kind(K::Paragraph)},
            {L"svg", Kind(K::Picture)},
            {L"table", Kind(K::Table)},
            {L"tbody", Kind(K::TablePart)},
            {L"td", Kind(K::Cell)},
            {L"template", Kind(K::NonContent)},
            {L"textarea", Omitted({K::NonContent, false, false, false, true})},
            {L"tfoot", Kind(K::TablePart)},
            {L"th", Kind(K::Cell)},
            {L"thead", Kind(K::TablePart)},
            {L"title", Kind(K::NonContent)},
            {L"tr", Kind(K::TablePart)},
            {L"track", Void(K::NonContent)},
            {L"ul", Kind(K::List)},
            {L"video", Omitted(Kind(K::NonContent))},
            {L"wbr", Void(K::Inline)},
            {L"xmp", {K::Paragraph, false, true, true}},
        };

        // Orders names as their lower-case forms order.
        bool LessNoCase(std::wstring_view a, std::wstring_view b)
        {
            // Folds each character before comparing, so "DIV" and "div" compare equal and "Col"
            // orders before "div".
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
                return FoldAsciiCase(x) < FoldAsciiCase(y);
            });
        }

        // Checked at compile time with exact comparison. Since every name is lower case, this is
        // also the order LessNoCase gives, which the binary search in TraitsOf relies on. The
        // strict less-than also rejects a duplicate name.
        constexpr bool IsSorted()
        {
            for (std::size_t i = 1; i < std::size(kElements); ++i)
                if (!(kElements[i - 1].name < kElements[i].name))
                    return false;
            return true;
        }
        static_assert(IsSorted(), "kElements must stay sorted by name");
    }

    namespace
    {
        // The table by exact name, open addressing over a power of two: the
        // walk asks for every element several times, and a general hash map
        // spends most of such a lookup hashing and dividing.
        class NameIndex
        {
        public:
            // Puts each row at its hash's slot, stepping to the next slot (wrapping at the end)
            // until one is free; the index is never full, so every probe ends.
            NameIndex()
            {
                for (const Entry& entry : kElements)
                {
                    std::size_t slot = Hash(entry.name) & kMask;
                    while (slots_[slot] != nullptr)
                        slot = (slot + 1) & kMask;
                    slots_[slot] = &entry;
                }
            }

            // Walks the probe chain from the name's slot up to an empty slot, which means no row
            // has that exact name; rows are never removed, so an empty slot ends every chain.
            const Entry* Find(std::wstring_view name) const
            {
                for (std::size_t slot = Hash(name) & kMask; slots_[slot] != nullptr; slot = (slot + 1) & kMask)
                    if (slots_[slot]->name == name)
                        return slots_[slot];
                return nullptr;
            }

        private:
            static constexpr std::size_t kSize = 512; // well over twice the table's entries
            static constexpr std::size_t kMask = kSize - 1;
            // Kept under half full, so probe chains stay short and Find always meets an empty
            // slot.
            static_assert(std::size(kElements) * 2 < kSize);

            // 32-bit FNV-1a over the wide characters, then the high bits are folded down by the
            // shift, because only the low nine bits choose a slot through kMask.
            static std::size_t Hash(std::wstring_view name)
            {
                std::uint32_t hash = 2166136261u; // FNV-1a
                for (const wchar_t c : name)
                    hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
                return hash ^ (hash >> 15);
            }

            std::array<const Entry*, kSize> slots_{};
        };
    }

    // The index is built on first use only. Example: "DIV" misses the exact index, contains a
    // capital, and lower_bound lands on "div", whose traits are returned; "foo" misses and, having
    // no capital, gets the defaults without a search.
    ElementTraits TraitsOf(std::wstring_view name)
    {
        // The DOM's names are lower case, as the table's are: an exact
        // lookup first, then a search that ignores case.
        static const NameIndex kByName;
        if (const Entry* exact = kByName.Find(name))
            return exact->traits;
        // Every table name is lower case, so a name without ASCII capitals that missed the exact
        // lookup matches no row in any case.
        if (!HasAsciiUpper(name))
            return {};
        // lower_bound gives the first row not less than name under LessNoCase; EqualsAsciiNoCase
        // then confirms it is that name and not merely the next row.
        const auto found = std::lower_bound(std::begin(kElements), std::end(kElements), name,
                                            [](const Entry& entry, std::wstring_view n) { return LessNoCase(entry.name, n); });
        if (found != std::end(kElements) && EqualsAsciiNoCase(found->name, name))
            return found->traits;
        return {};
    }

    // Cell, LineBreak, Picture, Math, Inline and NonContent are not blocks here.
    bool IsBlockKind(ElementKind kind)
    {
        switch (kind)
        {
        case K::Container:
        case K::Paragraph:
        case K::Heading:
        case K::List:
        case K::Table:
        case K::TablePart:
        case K::Rule: return true;
        default: return false;
        }
    }
}
