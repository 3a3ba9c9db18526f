#include "css/StyleResolver.h"

#include "css/CssSheetParser.h"
#include "css/CssTokenizer.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace HtmlToIp::detail
{
    namespace
    {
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
                if (token.afterComment && !first)
                    return std::nullopt;
                if (first && token.type == CssTokenType::Ident)
                {
                    compound.typeName = ToAsciiLower(DecodeCssName(text));
                    compound.hasType = true;
                }
                else if (first && token.type == CssTokenType::Delim && text == L"*")
                    continue;
                else if (token.type == CssTokenType::Hash && compound.id.empty())
                    compound.id = DecodeCssName(text.substr(1));
                else if (token.type == CssTokenType::Delim && text == L".")
                {
                    const CssToken name = tokenizer.Next();
                    if (name.type != CssTokenType::Ident || name.afterComment)
                        return std::nullopt;
                    compound.classes.push_back(DecodeCssName(tokenizer.TextOf(name)));
                }
                else
                    return std::nullopt;
            }
            if (first)
                return std::nullopt;  // empty selector
            return compound;
        }

        std::wstring IndexKeyOf(const std::wstring& typeName, const std::wstring& id,
                                const std::vector<std::wstring>& classes)
        {
            if (!id.empty())
                return L"#" + id;
            if (!classes.empty())
                return L"." + classes.front();
            if (!typeName.empty())
                return typeName;
            return L"*";
        }
    }

    StyleResolver::StyleResolver(const StyleRules& sheet)
    {
        for (const auto& [text, declarations] : sheet)
        {
            std::optional<ParsedCompound> compound = ParseCompound(text);
            if (!compound)
                continue;
            CompiledSelector selector;
            selector.typeName = std::move(compound->typeName);
            selector.id = std::move(compound->id);
            selector.classes = std::move(compound->classes);
            selector.idCount = selector.id.empty() ? 0 : 1;
            selector.classCount = static_cast<int>(selector.classes.size());
            selector.typeCount = compound->hasType ? 1 : 0;
            selector.text = &text;
            selector.declarations = &declarations;
            index_[IndexKeyOf(selector.typeName, selector.id, selector.classes)].push_back(selectors_.size());
            selectors_.push_back(std::move(selector));
        }
    }

    std::vector<StyleResolver::Match> StyleResolver::MatchingSelectors(const StyledElement& element) const
    {
        std::vector<std::wstring> keys;
        keys.push_back(L"*");
        if (!element.tagName.empty())
            keys.push_back(ToAsciiLower(element.tagName));
        if (!element.id.empty())
            keys.push_back(L"#" + std::wstring(element.id));
        for (const std::wstring& cls : element.classes)
            if (!cls.empty())
                keys.push_back(L"." + cls);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

        const std::wstring tag = ToAsciiLower(element.tagName);
        std::vector<Match> matches;
        for (const std::wstring& key : keys)
        {
            const auto filed = index_.find(key);
            if (filed == index_.end())
                continue;
            for (std::size_t candidate : filed->second)
            {
                const CompiledSelector& selector = selectors_[candidate];
                if (!selector.typeName.empty() && selector.typeName != tag)
                    continue;
                if (!selector.id.empty() && selector.id != element.id)
                    continue;
                std::size_t lastPosition = 0;
                bool allClasses = true;
                for (const std::wstring& cls : selector.classes)
                {
                    const auto found = std::find(element.classes.rbegin(), element.classes.rend(), cls);
                    if (found == element.classes.rend())
                    {
                        allClasses = false;
                        break;
                    }
                    lastPosition = std::max(lastPosition,
                                            static_cast<std::size_t>(element.classes.rend() - found - 1));
                }
                if (allClasses)
                    matches.push_back({&selector, lastPosition});
            }
        }

        // Lowest precedence first.
        std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
            const CompiledSelector& x = *a.selector;
            const CompiledSelector& y = *b.selector;
            return std::tie(x.idCount, x.classCount, x.typeCount, a.lastClassPosition, *x.text) <
                   std::tie(y.idCount, y.classCount, y.typeCount, b.lastClassPosition, *y.text);
        });
        return matches;
    }

    std::wstring StyleResolver::GetValue(const StyledElement& element, std::wstring_view property) const
    {
        const std::wstring name = NormalizePropertyName(property);
        const std::vector<Match> matches = MatchingSelectors(element);
        for (auto match = matches.rbegin(); match != matches.rend(); ++match)
        {
            const auto value = match->selector->declarations->find(name);
            if (value != match->selector->declarations->end())
                return value->second;
        }
        return {};
    }

    std::map<std::wstring, std::wstring> StyleResolver::GetDeclarations(const StyledElement& element) const
    {
        std::map<std::wstring, std::wstring> result;
        for (const Match& match : MatchingSelectors(element))
            for (const auto& [name, value] : *match.selector->declarations)
                result[name] = value;
        return result;
    }

    std::wstring ResolveStyleValue(const StyleRules& sheet, const StyledElement& element,
                                   std::wstring_view property)
    {
        return StyleResolver(sheet).GetValue(element, property);
    }
}
