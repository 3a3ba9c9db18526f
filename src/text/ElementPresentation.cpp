/*
 * Decides how an element reads as text: whether it is shown, what boundary it makes, which inline
 * styles it carries and how its white space is treated. Describe starts from the tag name, then
 * applies declarations from the style sheet resolver, and finally those of the element's style
 * attribute. A later declaration therefore overrides an earlier one for display or white-space,
 * while styles only ever accumulate. Hidden elements return before any CSS is looked at, and a
 * presenter made without rules never consults a sheet.
 */
#include "text/ElementPresentation.h"

#include "common/AsciiText.h"
#include "css/CssSheetParser.h"
#include "css/StyleResolver.h"

#include <HtmlToIp/CommonTestable.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    namespace
    {

        // An exact, case-sensitive comparison; Describe lower-cases the name before calling it.
        bool IsOneOf(std::wstring_view name, std::initializer_list<std::wstring_view> names)
        {
            return std::find(names.begin(), names.end(), name) != names.end();
        }

        // Content that a reader does not see as text of the paragraph. SVG and
        // MathML are pictures and formulas, which the converter handles itself.
        bool IsHiddenContainer(std::wstring_view name)
        {
            // Any of these names makes Describe return at once with shown false, so CSS cannot
            // show it.
            return IsOneOf(name, {L"script", L"style", L"template", L"head", L"title", L"meta", L"link", L"noscript",
                                  L"iframe", L"object", L"embed", L"svg", L"math", L"select", L"textarea", L"input",
                                  L"img", L"video", L"audio", L"canvas", L"datalist", L"noembed", L"noframes",
                                  L"param", L"source", L"track", L"area", L"map", L"base"});
        }

        bool IsBlock(std::wstring_view name)
        {
            return IsOneOf(name, {L"address", L"article", L"aside", L"blockquote", L"body", L"caption", L"center",
                                  L"dd", L"details", L"dialog", L"dir", L"div", L"dl", L"dt", L"fieldset",
                                  L"figcaption", L"figure", L"footer", L"form", L"h1", L"h2", L"h3", L"h4", L"h5",
                                  L"h6", L"header", L"hgroup", L"hr", L"html", L"legend", L"li", L"listing",
                                  L"main", L"menu", L"nav", L"ol", L"p", L"plaintext", L"pre", L"section",
                                  L"summary", L"table", L"tbody", L"tfoot", L"thead", L"tr", L"ul", L"xmp",
                                  L"option", L"optgroup"});
        }

        // Adds a style only once, keeping the first occurrence's order.
        void AddStyle(std::vector<InlineStyle>& styles, InlineStyle style)
        {
            if (std::find(styles.begin(), styles.end(), style) == styles.end())
                styles.push_back(style);
        }

        // A tag carries at most one style. Tags not listed here carry none.
        std::optional<InlineStyle> StyleOfTag(std::wstring_view name)
        {
            if (IsOneOf(name, {L"b", L"strong"}))
                return InlineStyle::Bold;
            if (IsOneOf(name, {L"i", L"em", L"cite", L"var", L"dfn"}))
                return InlineStyle::Italic;
            if (IsOneOf(name, {L"u", L"ins"}))
                return InlineStyle::Underline;
            if (name == L"sub")
                return InlineStyle::Subscript;
            if (name == L"sup")
                return InlineStyle::Superscript;
            return std::nullopt;
        }

        // The first keyword of a value, lower case ("bold !important" -> "bold").
        std::wstring Keyword(std::wstring_view value)
        {
            std::size_t begin = 0;
            while (begin < value.size() && (value[begin] == L' ' || value[begin] == L'\t'))
                ++begin;
            std::size_t end = begin;
            while (end < value.size() && value[end] != L' ' && value[end] != L'\t' && value[end] != L'!')
                ++end;
            return ToAsciiLower(value.substr(begin, end - begin));
        }

        // Properties not tested below are ignored. Nothing here removes a style the tag already
        // gave, so "font-weight: normal" on b stays bold.
        void ApplyDeclaration(ElementPresentation& presentation, const std::wstring& property, std::wstring_view value)
        {
            const std::wstring keyword = Keyword(value);
            if (property == L"display")
            {
                // display:none can hide an element, but no display value shows it again. An inline
                // value keeps LineBreak, so a br stays a break. Any other non-empty keyword (such
                // as flex or list-item) makes a block, and an empty one changes nothing.
                if (keyword == L"none")
                    presentation.shown = false;
                else if (keyword == L"inline" || keyword == L"inline-block" || keyword == L"contents")
                    presentation.boundary = presentation.boundary == ElementBoundary::LineBreak
                                                ? ElementBoundary::LineBreak
                                                : ElementBoundary::Inline;
                else if (keyword == L"table-cell")
                    presentation.boundary = ElementBoundary::Cell;
                else if (!keyword.empty())
                    presentation.boundary = ElementBoundary::Block;
            }
            else if (property == L"font-weight")
            {
                // Counts any three-character keyword starting with 6 to 9, such as "600" or "900".
                // "500" and "normal" add nothing.
                if (keyword == L"bold" || keyword == L"bolder" ||
                    (!keyword.empty() && keyword[0] >= L'6' && keyword[0] <= L'9' && keyword.size() == 3))
                    AddStyle(presentation.styles, InlineStyle::Bold);
            }
            else if (property == L"font-style")
            {
                if (keyword == L"italic" || keyword == L"oblique")
                    AddStyle(presentation.styles, InlineStyle::Italic);
            }
            else if (property == L"text-decoration" || property == L"text-decoration-line")
            {
                // Searches the whole lower-cased value rather than its first keyword, so "red
                // underline" counts.
                if (ToAsciiLower(value).find(L"underline") != std::wstring::npos)
                    AddStyle(presentation.styles, InlineStyle::Underline);
            }
            else if (property == L"vertical-align")
            {
                if (keyword == L"sub")
                    AddStyle(presentation.styles, InlineStyle::Subscript);
                else if (keyword == L"super")
                    AddStyle(presentation.styles, InlineStyle::Superscript);
            }
            else if (property == L"white-space")
            {
                // Other keywords leave the white-space mode as it was.
                if (keyword == L"pre" || keyword == L"pre-wrap" || keyword == L"break-spaces")
                    presentation.whiteSpace = WhiteSpaceMode::PreserveAll;
                else if (keyword == L"pre-line")
                    presentation.whiteSpace = WhiteSpaceMode::PreserveBreaks;
                else if (keyword == L"normal" || keyword == L"nowrap")
                    presentation.whiteSpace = WhiteSpaceMode::Collapse;
            }
        }
    }

    // A resolver is made only for a non-empty rule list. Without one, Describe skips the sheet
    // entirely.
    ElementPresenter::ElementPresenter(const CssParser* css)
    {
        if (css != nullptr && !css->rules.empty())
            resolver_ = std::make_unique<StyleResolver>(*css);
    }

    ElementPresenter::~ElementPresenter() = default;

    ElementPresentation ElementPresenter::Describe(const pugi::xml_node& element) const
    {
        ElementPresentation presentation;
        const std::wstring name = ToAsciiLower(element.name());
        // The hidden attribute hides the element whatever its value.
        if (IsHiddenContainer(name) || element.attribute(L"hidden"))
        {
            presentation.shown = false;
            return presentation;
        }
        if (name == L"br")
            presentation.boundary = ElementBoundary::LineBreak;
        else if (name == L"td" || name == L"th")
            presentation.boundary = ElementBoundary::Cell;
        else if (IsBlock(name))
            presentation.boundary = ElementBoundary::Block;
        if (const auto style = StyleOfTag(name))
            presentation.styles.push_back(*style);
        // These tags preserve all white space unless a later white-space declaration changes it.
        if (IsOneOf(name, {L"pre", L"listing", L"plaintext", L"xmp"}))
            presentation.whiteSpace = WhiteSpaceMode::PreserveAll;

        if (resolver_)
        {
            const std::vector<std::wstring> classes = CommonTestable::GetClasses(element);
            // A missing id attribute gives an empty id.
            const StyledElement styled{name, classes, element.attribute(L"id").value()};
            for (const auto& [property, value] : resolver_->GetDeclarations(styled))
                ApplyDeclaration(presentation, property, value);
        }
        // The style attribute is applied last, so its declarations win. An empty attribute is
        // skipped.
        if (const pugi::xml_attribute style = element.attribute(L"style"); style && *style.value() != 0)
            for (const auto& [property, value] : ParseDeclarationList(style.value()))
                ApplyDeclaration(presentation, property, value);
        return presentation;
    }
}
