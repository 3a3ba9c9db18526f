#pragma once
// How an element presents its content when rendered as IP text: whether it is
// shown at all, whether it is a block (starting and ending a line), which
// inline styles it adds and how it treats white space. From the element's
// name, its hidden and style attributes, and the class/element rules of a
// style sheet when one is given.

#include "common/IpTextMarkup.h"
#include "css/CssSheetParser.h"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace HtmlToIp::detail
{
    class StyleResolver;

    enum class WhiteSpaceMode
    {
        Collapse,       // normal, nowrap
        PreserveAll,    // pre, pre-wrap, break-spaces
        PreserveBreaks  // pre-line: blanks collapse, line feeds stay
    };

    enum class ElementBoundary
    {
        Inline,
        Block,    // a line of its own
        Cell,     // table cell: a blank after it
        LineBreak // br
    };

    struct ElementPresentation
    {
        bool shown = true;
        ElementBoundary boundary = ElementBoundary::Inline;
        std::vector<InlineStyle> styles;
        std::optional<WhiteSpaceMode> whiteSpace; // nullopt: inherit
    };

    class ElementPresenter
    {
    public:
        // rules may be null: then only element names and attributes count.
        explicit ElementPresenter(const StyleRules* rules);
        ~ElementPresenter();
        ElementPresenter(const ElementPresenter&) = delete;
        ElementPresenter& operator=(const ElementPresenter&) = delete;

        ElementPresentation Describe(const pugi::xml_node& element) const;

        // The compiled style sheet, for other property lookups; null when
        // there is no sheet or it has no rules.
        const StyleResolver* Resolver() const { return resolver_.get(); }

    private:
        std::unique_ptr<StyleResolver> resolver_;
    };
}
