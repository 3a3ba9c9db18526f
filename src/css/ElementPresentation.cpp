/*
 * Works out how one element shows in IP text. Describe first takes what the element's name
 * implies: hidden kinds, a block, cell or line-break boundary, tag styles such as b or em, and
 * preformatted white space. Next it applies the declarations the sheet's rules give the element,
 * and last those of its style attribute. Each later step can change the boundary and white space
 * set by an earlier one, while inline styles only accumulate. A StyleResolver exists only when a
 * non-empty rule set was given.
 */
#include "css/ElementPresentation.h"

#include "common/AsciiText.h"
#include "css/CssSheetParser.h"
#include "css/StyleResolver.h"
#include "html/ClassList.h"
#include "html/ElementKinds.h"
#include "html/PresentationAttributes.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    using namespace std::string_view_literals;

    namespace
    {
        void AddStyle(std::vector<InlineStyle>& styles, InlineStyle style)
        {
            // Keeps each style once, so a b element that also declares font-weight bold records
            // Bold a single time.
            if (std::find(styles.begin(), styles.end(), style) == styles.end())
                styles.push_back(style);
        }

        std::optional<InlineStyle> StyleOfTag(std::wstring_view name)
        {
            // By length first: asked of every element, and most are none of these.
            switch (name.size())
            {
            case 1:
                if (name[0] == L'b')
                    return InlineStyle::Bold;
                if (name[0] == L'i')
                    return InlineStyle::Italic;
                if (name[0] == L'u')
                    return InlineStyle::Underline;
                break;
            case 2:
                if (name == L"em"sv)
                    return InlineStyle::Italic;
                break;
            case 3:
                if (name == L"var"sv || name == L"dfn"sv)
                    return InlineStyle::Italic;
                if (name == L"ins"sv)
                    return InlineStyle::Underline;
                if (name == L"sub"sv)
                    return InlineStyle::Subscript;
                if (name == L"sup"sv)
                    return InlineStyle::Superscript;
                break;
            case 4:
                if (name == L"cite"sv)
                    return InlineStyle::Italic;
                break;
            case 6:
                if (name == L"strong"sv)
                    return InlineStyle::Bold;
                break;
            default:
                break;
            }
            return std::nullopt;
        }

        // The first keyword of a value, lower case ("bold !important" -> "bold").
        std::wstring Keyword(std::wstring_view value)
        {
            value = TrimCssWhitespace(value);
            std::size_t end = 0;
            // Stops at '!' as well as at blanks, so "bold!important" also gives "bold".
            while (end < value.size() && !IsCssWhitespace(value[end]) && value[end] != L'!')
                ++end;
            return ToAsciiLower(value.substr(0, end));
        }

        void ApplyDeclaration(ElementPresentation& presentation, std::wstring_view property, std::wstring_view value)
        {
            const std::wstring keyword = Keyword(value);
            // For display, the inline-like keywords keep a br's LineBreak boundary and otherwise
            // make the element inline. "table-cell" makes a cell, and any other non-empty keyword,
            // "flex" for example, makes a block.
            if (property == L"display"sv)
            {
                // "none" hides the element and leaves its boundary untouched.
                if (keyword == L"none"sv)
                    presentation.shown = false;
                else if (keyword == L"inline"sv || keyword == L"inline-block"sv || keyword == L"contents"sv)
                    presentation.boundary = presentation.boundary == ElementBoundary::LineBreak
                                                ? ElementBoundary::LineBreak
                                                : ElementBoundary::Inline;
                else if (keyword == L"table-cell"sv)
                    presentation.boundary = ElementBoundary::Cell;
                else if (!keyword.empty())
                    presentation.boundary = ElementBoundary::Block;
            }
            else if (property == L"font-weight"sv)
            {
                // Bold comes from "bold", "bolder" and three-character weights starting with 6 to
                // 9, e.g. "700". "normal" or lighter weights add nothing and take away no Bold
                // already set by the tag.
                if (keyword == L"bold"sv || keyword == L"bolder"sv ||
                    (!keyword.empty() && keyword[0] >= L'6' && keyword[0] <= L'9' && keyword.size() == 3))
                    AddStyle(presentation.styles, InlineStyle::Bold);
            }
            else if (property == L"font-style"sv)
            {
                if (keyword == L"italic"sv || keyword == L"oblique"sv)
                    AddStyle(presentation.styles, InlineStyle::Italic);
            }
            else if (property == L"text-decoration"sv || property == L"text-decoration-line"sv)
            {
                // Searches the whole lower-cased value, not just its first keyword, so "overline
                // underline" also underlines.
                if (ToAsciiLower(value).find(L"underline") != std::wstring::npos)
                    AddStyle(presentation.styles, InlineStyle::Underline);
            }
            else if (property == L"vertical-align"sv)
            {
                if (keyword == L"sub"sv)
                    AddStyle(presentation.styles, InlineStyle::Subscript);
                else if (keyword == L"super"sv)
                    AddStyle(presentation.styles, InlineStyle::Superscript);
            }
            else if (property == L"white-space"sv)
            {
                // Keywords not listed leave whiteSpace as it was; when that is still nullopt, the
                // element inherits.
                if (keyword == L"pre"sv || keyword == L"pre-wrap"sv || keyword == L"break-spaces"sv)
                    presentation.whiteSpace = WhiteSpaceMode::PreserveAll;
                else if (keyword == L"pre-line"sv)
                    presentation.whiteSpace = WhiteSpaceMode::PreserveBreaks;
                else if (keyword == L"normal"sv || keyword == L"nowrap"sv)
                    presentation.whiteSpace = WhiteSpaceMode::Collapse;
            }
        }
    }

    ElementPresenter::ElementPresenter(const StyleRules* rules)
    {
        // With no rules, or an empty set, no resolver is built and Describe skips all sheet
        // matching.
        if (rules != nullptr && !rules->empty())
            resolver_ = std::make_unique<StyleResolver>(*rules);
    }

    ElementPresenter::~ElementPresenter() = default;

    ElementPresentation ElementPresenter::Describe(const pugi::xml_node& element) const
    {
        ElementPresentation presentation;
        // Element names are lower case but for SVG's (foreignObject): lower only when needed.
        std::wstring lowered;
        std::wstring_view name = element.name();
        // The lowered copy lives in this frame, so name stays valid for the whole call while it
        // views that copy.
        if (HasAsciiUpper(name))
            name = lowered = ToAsciiLower(name);
        const ElementTraits traits = TraitsOf(name);
        const PresentationAttributes attributes = ReadPresentationAttributes(element);
        // Pictures are records of their own. MathML shows as its text (a
        // formula with its TeX is a record of its own, found by the walker).
        if (traits.kind == ElementKind::NonContent || traits.kind == ElementKind::Picture || attributes.hidden)
        {
            // Returns at once with the default boundary and no styles. Nothing below, not even a
            // display in the style attribute, can show such an element again.
            presentation.shown = false;
            return presentation;
        }
        // A br becomes LineBreak, a cell Cell and a block kind Block. Every other kind stays
        // Inline unless a declaration changes it.
        if (traits.kind == ElementKind::LineBreak)
            presentation.boundary = ElementBoundary::LineBreak;
        else if (traits.kind == ElementKind::Cell)
            presentation.boundary = ElementBoundary::Cell;
        else if (IsBlockKind(traits.kind))
            presentation.boundary = ElementBoundary::Block;
        if (const auto style = StyleOfTag(name))
            presentation.styles.push_back(*style);
        if (traits.preformatted)
            presentation.whiteSpace = WhiteSpaceMode::PreserveAll;

        if (resolver_)
        {
            // ClassesToMatch gives an empty view when no selector names a class or an id, so the
            // class attribute is not split for a sheet that could not use it.
            const ClassNames classes(resolver_->ClassesToMatch(attributes.classes));
            const StyledElement styled{name, classes.Names(), attributes.id};
            // GetDeclarations yields each property once, with the winning rule's value, ordered by
            // name.
            for (const auto& [property, value] : resolver_->GetDeclarations(styled))
                ApplyDeclaration(presentation, property, value);
        }
        // Applied after the sheet, so the style attribute overrides the sheet for display and
        // white-space.
        if (!attributes.style.empty())
            for (const auto& [property, value] : ParseDeclarationList(attributes.style))
                ApplyDeclaration(presentation, property, value);
        return presentation;
    }
}
