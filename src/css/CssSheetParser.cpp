#include "css/CssSheetParser.h"

#include "css/CssTokenizer.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        using Tokens = std::vector<CssToken>;
        using Type = CssTokenType;

        // Nested @media blocks deeper than this are skipped, not read, so
        // that hostile input cannot exhaust the stack.
        constexpr int kMaxMediaDepth = 32;

        // The token that closes a block opened by type, or EndOfFile when
        // type opens none.
        Type CloserOf(Type type)
        {
            switch (type)
            {
            case Type::Function:
            case Type::LeftParen: return Type::RightParen;
            case Type::LeftSquare: return Type::RightSquare;
            case Type::LeftCurly: return Type::RightCurly;
            default: return Type::EndOfFile;
            }
        }

        bool IsCloser(Type type)
        {
            return type == Type::RightParen || type == Type::RightSquare || type == Type::RightCurly;
        }

        struct Declaration
        {
            std::wstring name;
            std::wstring value;
            bool important = false;
        };

        // How comments between two tokens show in rebuilt text: in values a
        // comment separates like a blank ("1px/**/solid" is "1px solid");
        // in selectors it is nothing (".a/**/.b" is ".a.b").
        enum class CommentAs { Blank, Nothing };

        // Rebuilds text from tokens as written, white space runs made one
        // blank, leading and trailing white space dropped.
        std::wstring JoinTokens(const CssTokenizer& tokenizer, const CssToken* first, const CssToken* last,
                                CommentAs comments)
        {
            std::wstring out;
            bool pendingBlank = false;
            for (const CssToken* token = first; token != last; ++token)
            {
                if (token->type == Type::Whitespace)
                {
                    pendingBlank = true;
                    continue;
                }
                if (token->afterComment && comments == CommentAs::Blank)
                    pendingBlank = true;
                if (pendingBlank && !out.empty())
                    out.push_back(L' ');
                pendingBlank = false;
                out.append(tokenizer.TextOf(*token));
            }
            return out;
        }

        // Splits tokens at the commas outside any block.
        std::vector<std::pair<std::size_t, std::size_t>> SplitAtCommas(const Tokens& tokens)
        {
            std::vector<std::pair<std::size_t, std::size_t>> parts;
            std::vector<Type> open;
            std::size_t start = 0;
            for (std::size_t i = 0; i < tokens.size(); ++i)
            {
                const Type type = tokens[i].type;
                if (!open.empty() && type == open.back())
                    open.pop_back();
                else if (CloserOf(type) != Type::EndOfFile)
                    open.push_back(CloserOf(type));
                else if (open.empty() && type == Type::Comma)
                {
                    parts.emplace_back(start, i);
                    start = i + 1;
                }
            }
            parts.emplace_back(start, tokens.size());
            return parts;
        }

        class SheetReader
        {
        public:
            SheetReader(std::wstring_view text, StyleRules& into) : tokenizer_(text), into_(into) {}

            void Run() { ReadRuleList(false, 0); }

        private:
            CssToken Next()
            {
                if (hasPending_)
                {
                    hasPending_ = false;
                    return pending_;
                }
                return tokenizer_.Next();
            }

            void PushBack(const CssToken& token)
            {
                pending_ = token;
                hasPending_ = true;
            }

            // Reads component values until one of the stop types appears
            // outside any block (or the text ends); returns that token's type.
            // Blocks opened on the way are matched by their own closers, as
            // CSS prescribes: a "}" inside "( ... " does not end the rule.
            Type CollectUntil(std::initializer_list<Type> stops, Tokens* out)
            {
                std::vector<Type> open;
                for (;;)
                {
                    const CssToken token = Next();
                    if (token.type == Type::EndOfFile)
                        return Type::EndOfFile;
                    if (open.empty())
                        for (Type stop : stops)
                            if (token.type == stop)
                                return stop;
                    if (!open.empty() && token.type == open.back())
                        open.pop_back();
                    else if (CloserOf(token.type) != Type::EndOfFile)
                        open.push_back(CloserOf(token.type));
                    if (out)
                        out->push_back(token);
                }
            }

            // Skips the rest of a {} block whose "{" was just read.
            void SkipBlock() { CollectUntil({Type::RightCurly}, nullptr); }

            // Reads rules until the text ends or, inside a block, until the
            // "}" that closes it.
            void ReadRuleList(bool nested, int depth)
            {
                for (;;)
                {
                    const CssToken token = Next();
                    switch (token.type)
                    {
                    case Type::EndOfFile:
                        return;
                    case Type::Whitespace:
                    case Type::Cdo:
                    case Type::Cdc:
                        break;
                    case Type::RightCurly:
                        if (nested)
                            return;
                        PushBack(token);  // a stray "}" spoils the rule it starts
                        ReadQualifiedRule(nested);
                        break;
                    case Type::AtKeyword:
                        if (ReadAtRule(token, nested, depth))
                            return;
                        break;
                    default:
                        PushBack(token);
                        if (ReadQualifiedRule(nested))
                            return;
                        break;
                    }
                }
            }

            // Returns true when it met the "}" that ends the enclosing block.
            bool ReadAtRule(const CssToken& atKeyword, bool nested, int depth)
            {
                const std::wstring name =
                    ToAsciiLower(DecodeCssName(tokenizer_.TextOf(atKeyword).substr(1)));
                Tokens prelude;
                const Type end = nested
                    ? CollectUntil({Type::Semicolon, Type::LeftCurly, Type::RightCurly}, &prelude)
                    : CollectUntil({Type::Semicolon, Type::LeftCurly}, &prelude);
                if (end == Type::RightCurly)
                    return true;
                if (end != Type::LeftCurly)
                    return false;  // statement at-rules (@import, @charset, ...) are not used
                if (name == L"media" && depth < kMaxMediaDepth && MediaApplies(prelude))
                    ReadRuleList(true, depth + 1);
                else
                    SkipBlock();
                return false;
            }

            // Rules inside @media are kept when one query of its list is
            // "all" or "screen" (optionally after "only") without conditions:
            // that is how a document is shown on screen. Feature conditions
            // cannot be judged without a viewport and count as not met.
            bool MediaApplies(const Tokens& prelude) const
            {
                bool anySignificant = false;
                for (const CssToken& token : prelude)
                    anySignificant = anySignificant || token.type != Type::Whitespace;
                if (!anySignificant)
                    return true;
                for (const auto& [begin, end] : SplitAtCommas(prelude))
                {
                    std::vector<std::wstring> words;
                    bool onlyIdents = true;
                    for (std::size_t i = begin; i < end; ++i)
                    {
                        if (prelude[i].type == Type::Whitespace)
                            continue;
                        if (prelude[i].type != Type::Ident)
                            onlyIdents = false;
                        else
                            words.push_back(ToAsciiLower(DecodeCssName(tokenizer_.TextOf(prelude[i]))));
                    }
                    if (!onlyIdents)
                        continue;
                    if (words.size() == 2 && words[0] == L"only")
                        words.erase(words.begin());
                    if (words.size() == 1 && (words[0] == L"all" || words[0] == L"screen"))
                        return true;
                }
                return false;
            }

            // Returns true when it met the "}" that ends the enclosing block.
            bool ReadQualifiedRule(bool nested)
            {
                Tokens prelude;
                const Type end = nested ? CollectUntil({Type::LeftCurly, Type::RightCurly}, &prelude)
                                        : CollectUntil({Type::LeftCurly}, &prelude);
                if (end == Type::RightCurly)
                    return true;
                if (end != Type::LeftCurly)
                    return false;  // the text ended before the block: no rule
                std::vector<std::wstring> selectors = ReadSelectorList(prelude);
                std::vector<Declaration> declarations = ReadDeclarationBlock();
                if (!selectors.empty())
                    Apply(selectors, declarations);
                return false;
            }

            // The selectors of a rule's prelude, keyed as StyleRules
            // keys them; empty when any of them is invalid, which drops the
            // whole rule.
            std::vector<std::wstring> ReadSelectorList(const Tokens& prelude) const
            {
                std::vector<std::wstring> selectors;
                for (const auto& [begin, end] : SplitAtCommas(prelude))
                {
                    if (!IsPlausibleSelector(prelude, begin, end))
                        return {};
                    selectors.push_back(JoinTokens(tokenizer_, prelude.data() + begin,
                                                   prelude.data() + end, CommentAs::Nothing));
                }
                return selectors;
            }

            // Rejects what can never be a selector: nothing at all, numbers,
            // strings or stray brackets outside [] and (), "." without a class
            // name, bad strings and URLs anywhere.
            bool IsPlausibleSelector(const Tokens& tokens, std::size_t begin, std::size_t end) const
            {
                std::vector<Type> open;
                bool anySignificant = false;
                for (std::size_t i = begin; i < end; ++i)
                {
                    const CssToken& token = tokens[i];
                    if (token.type == Type::BadString || token.type == Type::BadUrl)
                        return false;
                    if (!open.empty())
                    {
                        if (token.type == open.back())
                            open.pop_back();
                        else if (CloserOf(token.type) != Type::EndOfFile)
                            open.push_back(CloserOf(token.type));
                        continue;
                    }
                    switch (token.type)
                    {
                    case Type::Whitespace:
                        continue;
                    case Type::Ident:
                    case Type::Hash:
                    case Type::Colon:
                        break;
                    case Type::Function:
                    case Type::LeftSquare:
                        open.push_back(CloserOf(token.type));
                        break;
                    case Type::Delim: {
                        const wchar_t c = tokenizer_.TextOf(token)[0];
                        if (c == L'.')
                        {
                            if (i + 1 >= end || tokens[i + 1].type != Type::Ident)
                                return false;
                        }
                        else if (c != L'*' && c != L'>' && c != L'+' && c != L'~' && c != L'|' && c != L'&')
                            return false;
                        break;
                    }
                    default:
                        return false;
                    }
                    anySignificant = true;
                }
                return anySignificant && open.empty();
            }

            // Reads the declarations of a block whose "{" was just read, up to
            // and including its "}". Nested rules and at-rules are skipped.
            std::vector<Declaration> ReadDeclarationBlock()
            {
                std::vector<Declaration> declarations;
                for (;;)
                {
                    const CssToken token = Next();
                    switch (token.type)
                    {
                    case Type::EndOfFile:
                    case Type::RightCurly:
                        return declarations;
                    case Type::Whitespace:
                    case Type::Semicolon:
                        continue;
                    case Type::AtKeyword: {
                        const Type end =
                            CollectUntil({Type::Semicolon, Type::LeftCurly, Type::RightCurly}, nullptr);
                        if (end == Type::RightCurly || end == Type::EndOfFile)
                            return declarations;
                        if (end == Type::LeftCurly)
                            SkipBlock();
                        continue;
                    }
                    default:
                        break;
                    }

                    PushBack(token);
                    Tokens item;
                    bool blockEnded = false;
                    bool nestedBlock = false;
                    ReadDeclarationItem(item, blockEnded, nestedBlock);
                    if (!nestedBlock && item.front().type == Type::Ident)
                        if (auto declaration = ToDeclaration(item))
                            declarations.push_back(std::move(*declaration));
                    if (blockEnded)
                        return declarations;
                }
            }

            // One item of a declaration block: up to a ";" or the block's
            // "}" (which ends the block), or up to the end of a {} block met
            // on the way, which makes it a nested rule.
            void ReadDeclarationItem(Tokens& item, bool& blockEnded, bool& nestedBlock)
            {
                std::vector<Type> open;
                for (;;)
                {
                    const CssToken token = Next();
                    if (token.type == Type::EndOfFile)
                    {
                        blockEnded = true;
                        return;
                    }
                    if (open.empty() && token.type == Type::Semicolon)
                        return;
                    if (open.empty() && token.type == Type::RightCurly)
                    {
                        blockEnded = true;
                        return;
                    }
                    item.push_back(token);
                    if (!open.empty() && token.type == open.back())
                    {
                        open.pop_back();
                        if (open.empty() && token.type == Type::RightCurly)
                        {
                            nestedBlock = true;
                            return;
                        }
                    }
                    else if (CloserOf(token.type) != Type::EndOfFile)
                        open.push_back(CloserOf(token.type));
                }
            }

            // "name : value [!important]" to a declaration; nothing when it is
            // malformed. Without a grammar for every property, a value is
            // refused when it cannot belong to any ordinary property: empty,
            // holding a bad string or URL, a stray closing bracket, or a
            // top-level ":" or "!" (as "color: red width: 100px", where a ";"
            // was forgotten). Custom properties ("--x") take any value.
            std::optional<Declaration> ToDeclaration(const Tokens& item) const
            {
                Declaration declaration;
                declaration.name = NormalizePropertyName(DecodeCssName(tokenizer_.TextOf(item[0])));
                const bool custom = declaration.name.starts_with(L"--");

                std::size_t i = 1;
                while (i < item.size() && item[i].type == Type::Whitespace)
                    ++i;
                if (i >= item.size() || item[i].type != Type::Colon)
                    return std::nullopt;
                std::size_t begin = i + 1;
                std::size_t end = item.size();

                auto lastSignificant = [&](std::size_t before) -> std::size_t {
                    while (before > begin && item[before - 1].type == Type::Whitespace)
                        --before;
                    return before;  // one past the last non-blank token
                };
                end = lastSignificant(end);
                if (end > begin && item[end - 1].type == Type::Ident &&
                    EqualsAsciiNoCase(DecodeCssName(tokenizer_.TextOf(item[end - 1])), L"important"))
                {
                    const std::size_t bang = lastSignificant(end - 1);
                    if (bang > begin && item[bang - 1].type == Type::Delim &&
                        tokenizer_.TextOf(item[bang - 1]) == L"!")
                    {
                        declaration.important = true;
                        end = lastSignificant(bang - 1);
                    }
                }
                while (begin < end && item[begin].type == Type::Whitespace)
                    ++begin;

                std::vector<Type> open;
                for (std::size_t k = begin; k < end; ++k)
                {
                    const CssToken& token = item[k];
                    if (token.type == Type::BadString || token.type == Type::BadUrl)
                        return std::nullopt;
                    if (!open.empty() && token.type == open.back())
                        open.pop_back();
                    else if (CloserOf(token.type) != Type::EndOfFile)
                        open.push_back(CloserOf(token.type));
                    else if (open.empty() && !custom &&
                             (IsCloser(token.type) || token.type == Type::Colon ||
                              (token.type == Type::Delim && tokenizer_.TextOf(token) == L"!")))
                        return std::nullopt;
                }
                if (begin == end && !custom)
                    return std::nullopt;
                declaration.value =
                    JoinTokens(tokenizer_, item.data() + begin, item.data() + end, CommentAs::Blank);
                return declaration;
            }

            void Apply(const std::vector<std::wstring>& selectors, const std::vector<Declaration>& declarations)
            {
                if (declarations.empty())
                    return;
                for (const std::wstring& selector : selectors)
                {
                    auto& properties = into_[selector];
                    for (const Declaration& declaration : declarations)
                    {
                        if (declaration.important)
                            important_[selector].insert(declaration.name);
                        else if (auto marked = important_.find(selector);
                                 marked != important_.end() && marked->second.count(declaration.name))
                            continue;
                        properties[declaration.name] = declaration.value;
                    }
                }
            }

            CssTokenizer tokenizer_;
            StyleRules& into_;
            CssToken pending_;
            bool hasPending_ = false;
            // Selector to the properties declared !important so far.
            std::map<std::wstring, std::set<std::wstring>> important_;
        };
    }

    void ParseStyleSheet(std::wstring_view text, StyleRules& into)
    {
        SheetReader(text, into).Run();
    }

    std::map<std::wstring, std::wstring> ParseDeclarationList(std::wstring_view declarations)
    {
        // Read as the block of one rule; the line end closes a comment the
        // attribute may leave open.
        StyleRules sheet;
        ParseStyleSheet(L"_{" + std::wstring(declarations) + L"\n}", sheet);
        const auto rule = sheet.find(L"_");
        return rule == sheet.end() ? std::map<std::wstring, std::wstring>{} : std::move(rule->second);
    }

    std::wstring NormalizeSelectorText(std::wstring_view selector)
    {
        CssTokenizer tokenizer(selector);
        Tokens tokens;
        for (CssToken token = tokenizer.Next(); token.type != Type::EndOfFile; token = tokenizer.Next())
            tokens.push_back(token);
        return JoinTokens(tokenizer, tokens.data(), tokens.data() + tokens.size(), CommentAs::Nothing);
    }

    std::wstring NormalizePropertyName(std::wstring_view name)
    {
        if (name.starts_with(L"--"))
            return std::wstring(name);
        return ToAsciiLower(name);
    }
}
