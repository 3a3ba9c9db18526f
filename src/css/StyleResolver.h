#pragma once
// The style of one element: which declarations of a sheet's rules apply to
// an element, given its tag name, id and classes.
//
// Matching covers the simple and compound selectors a sheet holds: type `p`,
// universal `*`, class `.x`, id `#x`, and compounds of them such as `p.x`,
// `.x.y` or `*.x`. Selectors with combinators (descendant `div p`, child `>`,
// siblings `+` `~`), attribute selectors and pseudo-classes/elements never
// match: an element is resolved on its own, without its ancestors.
//
// Precedence: the more specific selector wins (ids, then classes, then type);
// among equally specific selectors the one that names the element's later
// class wins, then the selector text that sorts later. StyleRules keep
// one merged declaration map per selector text and no order between different
// selectors, so this stands in for source order. Importance (!important) has
// already been applied when the sheet was read and plays no further part here.
//
// Type selectors match the tag name in any letter case; classes and ids match
// exactly, as in HTML documents in standards mode.

#include "css/CssSheetParser.h"

#include <bitset>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace HtmlToIp::detail
{
    // What selectors can see of an element.
    struct StyledElement
    {
        std::wstring_view tagName;               // "p", "td", "TABLE" (any case)
        std::span<const std::wstring_view> classes; // the class attribute split at blanks
        std::wstring_view id;                    // empty when the element has none
    };

    // Compiles the selectors of a sheet once; then answers any number of
    // queries, each in time proportional to the rules that can match the
    // element rather than to the whole sheet. Keeps pointers into
    // sheet.rules: the sheet must outlive the resolver and stay unchanged.
    class StyleResolver
    {
    public:
        explicit StyleResolver(const StyleRules& sheet);

        // The value of property (any letter case) for the element; empty when
        // no matching rule declares it.
        std::wstring GetValue(const StyledElement& element, std::wstring_view property) const;

        // Whether any rule declares property (any letter case): when none
        // does, GetValue answers "" for every element.
        bool Declares(std::wstring_view property) const;

        // Whether any selector names a class or an id: when none does, an
        // element's classes and id change no answer, and need not be read.
        bool NamesClassesOrIds() const { return !byId_.empty() || !byClass_.empty(); }
        // An element's class attribute as far as it can matter: empty when
        // no selector names a class or an id, so that it is not split.
        std::wstring_view ClassesToMatch(std::wstring_view classes) const
        {
            return NamesClassesOrIds() ? classes : std::wstring_view();
        }

        // A property and its value, as the sheet holds them (the views stay
        // valid while the sheet the resolver was made from does).
        struct Declaration
        {
            std::wstring_view property;
            std::wstring_view value;
            bool operator==(const Declaration&) const = default;
        };

        // Every property that applies to the element (lower-case names), each
        // once with the value of the winning rule, ordered by name.
        std::vector<Declaration> GetDeclarations(const StyledElement& element) const;

    private:
        struct CompiledSelector
        {
            std::wstring typeName;              // lower case; empty for none or `*`
            std::wstring id;
            std::vector<std::wstring> classes;
            int idCount = 0;
            int classCount = 0;
            int typeCount = 0;
            const std::wstring* text = nullptr;  // the key in the StyleRules
            const std::map<std::wstring, std::wstring>* declarations = nullptr;
        };

        struct Match
        {
            const CompiledSelector* selector;
            std::size_t lastClassPosition;      // position in the element's class list
        };

        // Lookups by a view of the key, without building a string per query.
        struct KeyHash
        {
            using is_transparent = void;
            std::size_t operator()(std::wstring_view key) const noexcept { return std::hash<std::wstring_view>{}(key); }
        };
        using Index = std::unordered_map<std::wstring, std::vector<std::size_t>, KeyHash, std::equal_to<>>;

        std::vector<Match> MatchingSelectors(const StyledElement& element) const;
        void AddMatches(const std::vector<std::size_t>& candidates, const StyledElement& element,
                        std::wstring_view tag, std::vector<Match>& matches) const;

        std::vector<CompiledSelector> selectors_;
        // Each selector filed once: under its id, else its first class, else
        // its type name, else as universal.
        Index byId_;
        Index byClass_;
        Index byType_;
        std::vector<std::size_t> universal_;
        // The type names filed, by first letter and length: most elements'
        // names are none of them, and are turned away without hashing.
        static std::size_t TypeKey(std::wstring_view name)
        {
            return ((static_cast<std::size_t>(name.front()) & 31) << 5) | (name.size() & 31);
        }
        std::bitset<1024> typeKeys_;
        // Every property some selector declares (lower case), sorted: a query
        // for any other needs no matching. Sheets declare few properties, so
        // a search here costs less than hashing the name.
        std::vector<std::wstring> declared_;
    };

    // One-off query without keeping a resolver: compiles the sheet's selectors
    // for this call. Use a StyleResolver for repeated queries on one sheet.
    std::wstring ResolveStyleValue(const StyleRules& sheet, const StyledElement& element,
                                   std::wstring_view property);
}
