#pragma once
// Rendering an element's content as IP text: the words a browser would show,
// with white space collapsed, line breaks as U+000A and inline formatting kept
// in the markup of docs/ip-text-markup.md (encoder/decoder in common/IpTextMarkup.h).

#include "css/CssSheetParser.h"

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    class ElementPresenter;

    // The IP text of element's content; the element's own formatting counts
    // too (rendering a <b> gives bold text). Block-level children
    // start new lines; script, style, template and similar content is skipped.
    // css may be null; when given, class and element rules for font-weight,
    // font-style, text-decoration, vertical-align, display:none and
    // white-space are honoured. Linear in the size of the subtree, iterative
    // (any nesting depth). A null node gives an empty text.
    std::wstring RenderParagraphText(const pugi::xml_node& element, const StyleRules* css);

    // The same with a presenter made once (css/ElementPresentation.h): use
    // it when rendering many elements with one style sheet, so the sheet's
    // selectors are compiled once rather than per element.
    std::wstring RenderParagraphText(const pugi::xml_node& element, const ElementPresenter& presenter);

    // Whether a subtree is left out of a rendering (the walker's pictures
    // and formulas, which become records of their own).
    using LeaveOut = std::function<bool(const pugi::xml_node&)>;

    // The IP text of some of element's children, rendered as element's
    // content: children in order, a null node among them standing for a
    // block boundary, without the subtrees for which leaveOut holds (when
    // given). Nothing is copied.
    std::wstring RenderParagraphText(const pugi::xml_node& element, const std::vector<pugi::xml_node>& children,
                                     const ElementPresenter& presenter, const LeaveOut& leaveOut);

    // The same content as plain text: no markup and no escapes, every line
    // break turned into a blank. Used for titles and captions.
    std::wstring RenderPlainText(const pugi::xml_node& element, const StyleRules* css);
    std::wstring RenderPlainText(const pugi::xml_node& element, const ElementPresenter& presenter);
}
