/*
 * Compiles a sheet's selectors once, then answers for one element at a time which declarations
 * apply. The constructor parses each selector text into a compound of type, id and classes, skips
 * any other selector, and files each kept one in a single index. MatchingSelectors gathers
 * candidates from the universal list and from the indexes that the element's tag, id and classes
 * reach. AddMatches checks each candidate fully, and the results are sorted by precedence.
 * GetValue and GetDeclarations read the winners from that order. Compiled selectors point into the
 * sheet, which must outlive the resolver.
 */
#include "css/StyleResolver.h"

#include "common/AsciiText.h"
#include "css/CssSheetParser.h"
#include "css/CssTokenizer.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace HtmlToIp::detail
{
    using namespace std::string_view_literals;

    namespace
    {
        // The parts of one compound selector. hasType tells a type selector apart from a universal
        // selector or one with no type.
        struct ParsedCompound
        {
            std::wstring typeName;
            std::wstring id;
            std::vector<std::wstring> classes;
            bool hasType = false;
        };

        // A selector that is one compound of type/universal, id and class
        // parts; nothing for anything else (combinators, attributes,
        // pseudo-classes, several ids).
        std::optional<ParsedCompound> ParseCompound(std::wstring_view selector)
        {
            CssTokenizer tokenizer(selector);
            ParsedCompound compound;
            bool first = true;
            for (CssToken token = tokenizer.Next(); token.type != CssTokenType::EndOfFile;
                 token = tokenizer.Next(), first = false)
            {
                const std::wstring_view text = tokenizer.TextOf(token);
                // A token flagged afterComment rejects the selector unless it is the first token.
                if (token.afterComment && !first)
                    return std::nullopt;
                if (first && token.type == CssTokenType::Ident)
                {
                    // Type names are lower-cased so they match tags in any case, while ids and
                    // classes keep their case.
                    compound.typeName = ToAsciiLower(DecodeCssName(text));
                    compound.hasType = true;
                }
                else if (first && token.type == CssTokenType::Delim && text == L"*"sv)
                    continue;
                else if (token.type == CssTokenType::Hash && compound.id.empty())
                    compound.id = DecodeCssName(text.substr(1));
                else if (token.type == CssTokenType::Delim && text == L"."sv)
                {
                    // A dot must be followed directly by a name. ".x" gives class x, while ". x"
                    // or a trailing "." rejects the selector.
                    const CssToken name = tokenizer.Next();
                    if (name.type != CssTokenType::Ident || name.afterComment)
                        return std::nullopt;
                    compound.classes.push_back(DecodeCssName(tokenizer.TextOf(name)));
                }
                else
                    return std::nullopt;
            }
            // A lone "*" still clears first, so it compiles to a selector with no parts, which
            // matches every element.
            if (first)
                return std::nullopt;  // empty selector
            return compound;
        }
    }

    StyleResolver::StyleResolver(const StyleRules& sheet)
    {
        for (const auto& [text, declarations] : sheet)
        {
            // Selectors that ParseCompound refuses, such as "div p", are left out entirely and
            // never match.
            std::optional<ParsedCompound> compound = ParseCompound(text);
            if (!compound)
                continue;
            CompiledSelector selector;
            selector.typeName = std::move(compound->typeName);
            selector.id = std::move(compound->id);
            selector.classes = std::move(compound->classes);
            // Specificity counts: "p.x.y" gives 0 ids, 2 classes and 1 type.
            selector.idCount = selector.id.empty() ? 0 : 1;
            selector.classCount = static_cast<int>(selector.classes.size());
            selector.typeCount = compound->hasType ? 1 : 0;
            selector.text = &text;
            selector.declarations = &declarations;
            // Filed under one key only: the id, else the first class, else the type. A selector
            // can match only an element that carries its key, so lookups by the element's id,
            // classes and tag find every candidate. AddMatches then checks the remaining parts.
            if (!selector.id.empty())
                byId_[selector.id].push_back(selectors_.size());
            else if (!selector.classes.empty())
                byClass_[selector.classes.front()].push_back(selectors_.size());
            else if (!selector.typeName.empty())
            {
                byType_[selector.typeName].push_back(selectors_.size());
                // Sets the bit for this name's first letter and length, e.g. "p" gives (0x70 & 31)
                // << 5 | 1 = 513. Different names can share a bit, so a set bit still needs the
                // map lookup.
                typeKeys_.set(TypeKey(selector.typeName));
            }
            else
                universal_.push_back(selectors_.size());
            for (const auto& declaration : declarations)
                declared_.push_back(declaration.first);
            selectors_.push_back(std::move(selector));
        }
        // Sorted and without duplicates, so Declares can binary-search.
        std::sort(declared_.begin(), declared_.end());
        declared_.erase(std::unique(declared_.begin(), declared_.end()), declared_.end());
    }

    void StyleResolver::AddMatches(const std::vector<std::size_t>& candidates, const StyledElement& element,
                                   std::wstring_view tag, std::vector<Match>& matches) const
    {
        for (std::size_t candidate : candidates)
        {
            const CompiledSelector& selector = selectors_[candidate];
            // tag has already been lower-cased, like the stored type name.
            if (!selector.typeName.empty() && selector.typeName != tag)
                continue;
            if (!selector.id.empty() && selector.id != element.id)
                continue;
            std::size_t lastPosition = 0;
            bool allClasses = true;
            for (const std::wstring& cls : selector.classes)
            {
                // Searching from the end finds each class's last place in the list. For classes
                // {a, b, a} and selector .a, found is the first reverse position and rend - found
                // - 1 gives index 2.
                const auto found = std::find(element.classes.rbegin(), element.classes.rend(), cls);
                if (found == element.classes.rend())
                {
                    allClasses = false;
                    break;
                }
                // A match ranks by the latest position among its classes, and by 0 when it names
                // none.
                lastPosition = std::max(lastPosition, static_cast<std::size_t>(element.classes.rend() - found - 1));
            }
            if (allClasses)
                matches.push_back({&selector, lastPosition});
        }
    }

    std::vector<StyleResolver::Match> StyleResolver::MatchingSelectors(const StyledElement& element) const
    {
        // Element names are mostly lower case already: lower only when needed.
        std::wstring lowered;
        std::wstring_view tag = element.tagName;
        if (HasAsciiUpper(tag))
            tag = lowered = ToAsciiLower(tag);

        std::vector<Match> matches;
        const auto fileOf = [](const Index& index, std::wstring_view key) -> const std::vector<std::size_t>* {
            if (index.empty()) // the built-in sheet files no classes or ids: no hashing for each element
                return nullptr;
            const auto filed = index.find(key);
            return filed == index.end() ? nullptr : &filed->second;
        };
        AddMatches(universal_, element, tag, matches);
        // The bitset turns away most tags before byType_ is hashed.
        if (!tag.empty() && typeKeys_.test(TypeKey(tag)))
            if (const auto* filed = fileOf(byType_, tag))
                AddMatches(*filed, element, tag, matches);
        if (!element.id.empty())
            if (const auto* filed = fileOf(byId_, element.id))
                AddMatches(*filed, element, tag, matches);
        // A selector filed under a class is reached through the element's class equal to that
        // selector's first class.
        for (const std::wstring_view cls : element.classes)
            if (!cls.empty())
                if (const auto* filed = fileOf(byClass_, cls))
                    AddMatches(*filed, element, tag, matches);

        // Lowest precedence first.
        std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
            const CompiledSelector& x = *a.selector;
            const CompiledSelector& y = *b.selector;
            // Ties in specificity go to the later class position, then to the selector text that
            // sorts later. With class="b a", .a sits at position 1 and outranks .b at position 0.
            return std::tie(x.idCount, x.classCount, x.typeCount, a.lastClassPosition, *x.text) <
                   std::tie(y.idCount, y.classCount, y.typeCount, b.lastClassPosition, *y.text);
        });
        return matches;
    }

    bool StyleResolver::Declares(std::wstring_view property) const
    {
        // Custom properties keep their case; others are stored lower case.
        const auto declared = [&](std::wstring_view name) {
            return std::binary_search(declared_.begin(), declared_.end(), name, std::less<>());
        };
        // Custom properties and names with no upper-case letter are looked up as given; the others
        // are normalized first.
        if (property.starts_with(L"--") || !HasAsciiUpper(property))
            return declared(property);
        return declared(NormalizePropertyName(property));
    }

    std::wstring StyleResolver::GetValue(const StyledElement& element, std::wstring_view property) const
    {
        // Skips all matching when no rule declares the property.
        if (!Declares(property))
            return {};
        const std::wstring name = NormalizePropertyName(property);
        const std::vector<Match> matches = MatchingSelectors(element);
        // Matches run from the highest precedence down, so the first selector that declares the
        // name gives the value.
        for (auto match = matches.rbegin(); match != matches.rend(); ++match)
        {
            const auto value = match->selector->declarations->find(name);
            if (value != match->selector->declarations->end())
                return value->second;
        }
        return {};
    }

    std::vector<StyleResolver::Declaration> StyleResolver::GetDeclarations(const StyledElement& element) const
    {
        // Gathered from the lowest precedence up, ordered by name and then by
        // that rank: of each name, the last is the winner. Views, not copies:
        // this is asked for every element of a page.
        struct Ranked
        {
            Declaration declaration;
            std::size_t rank;
        };
        std::vector<Ranked> all;
        for (const Match& match : MatchingSelectors(element))
            for (const auto& [name, value] : *match.selector->declarations)
                all.push_back({{name, value}, all.size()});
        // E.g. p {color: red} gets rank 0 and .x {color: blue} gets rank 1. After sorting, color's
        // run is red then blue.
        std::sort(all.begin(), all.end(), [](const Ranked& a, const Ranked& b) {
            return std::tie(a.declaration.property, a.rank) < std::tie(b.declaration.property, b.rank);
        });
        std::vector<Declaration> result;
        result.reserve(all.size());
        // Keeps an entry only when the next one has another property, that is, the last and
        // highest-ranked entry of each name's run.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (i + 1 == all.size() || all[i + 1].declaration.property != all[i].declaration.property)
                result.push_back(all[i].declaration);
        return result;
    }

    std::wstring ResolveStyleValue(const StyleRules& sheet, const StyledElement& element,
                                   std::wstring_view property)
    {
        // Compiles the whole sheet on every call.
        return StyleResolver(sheet).GetValue(element, property);
    }
}
