/*
 * Renders an element's content either as IP text, with style tags and escaping, or as plain text.
 * Render walks the tree depth first and asks the ElementPresenter about each element, turning the
 * answer into calls on IpTextWriter. Character data goes to Text; br-like elements become
 * LineBreak; blocks call BlockBoundary on entry and exit; styled elements push and pop styles;
 * cells call CellBoundary when left. A stack of OpenElement records what each entered element
 * pushed, so that leaving undoes exactly that. Each element inherits its parent's white-space mode
 * unless its presentation sets one, and Finish closes any tags still open.
 */
#include "text/InlineText.h"

#include "common/AsciiText.h"
#include "common/IpTextMarkup.h"
#include "css/ElementPresentation.h"
#include "html/TreeWalk.h"

#include <array>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // Builds IP text from a stream of text, breaks and style changes,
        // collapsing white space as a browser lays it out. Formatting tags
        // are written lazily, just before the first character they cover,
        // so empty elements leave no empty spans.
        class IpTextWriter
        {
        public:
            // Without markup no tags are written, text is not escaped and line breaks become
            // single blanks.
            explicit IpTextWriter(bool withMarkup) : withMarkup_(withMarkup) {}

            void Text(std::wstring_view text, WhiteSpaceMode mode)
            {
                // Runs of characters that are written as they stand go out
                // whole; only white space needs a decision of its own.
                const auto special = [mode](wchar_t c) {
                    // In PreserveAll only line feed and carriage return are special, so blanks and
                    // tabs are copied as they stand. In the other modes all HTML white space is
                    // special.
                    return mode == WhiteSpaceMode::PreserveAll ? c == L'\n' || c == L'\r' : IsHtmlWhitespace(c);
                };
                for (std::size_t at = 0; at < text.size();)
                {
                    std::size_t end = at;
                    while (end < text.size() && !special(text[end]))
                        ++end;
                    if (end > at)
                    {
                        Characters(text.substr(at, end - at));
                        at = end;
                        continue;
                    }
                    // PreserveAll drops '\r' and breaks the line at '\n'. PreserveBreaks breaks at
                    // '\n' and collapses other white space. Collapse turns any run into one
                    // pending blank, so "a  \n b" gives "a b".
                    const wchar_t c = text[at++];
                    if (mode == WhiteSpaceMode::PreserveAll)
                    {
                        if (c == L'\n')
                            LineBreak();
                    }
                    else if (c == L'\n' && mode == WhiteSpaceMode::PreserveBreaks)
                        LineBreak();
                    else
                        pendingSpace_ = true;
                }
            }

            // A forced line break (br, or a line feed in preformatted text).
            void LineBreak()
            {
                // A pending block break is written first, so a br right after a block's text gives
                // both newlines. The pending blank is dropped so the new line does not start with
                // one.
                FlushBlockBreak();
                EmitNewline();
                pendingSpace_ = false;
            }

            // A block starts or ends: its content stands on lines of its own.
            void BlockBoundary()
            {
                // Only recorded here. FlushBlockBreak writes it later, and only when there is
                // earlier output not already at a line start, so consecutive boundaries give one
                // newline and leading blocks give none.
                pendingBlockBreak_ = true;
                pendingSpace_ = false;
            }

            // A table cell ends: its successor is separated by a blank.
            void CellBoundary() { pendingSpace_ = true; }

            void PushStyle(InlineStyle style)
            {
                // A style already active (b inside strong) writes no second tag.
                const bool writes = activeCount_[static_cast<std::size_t>(style)]++ == 0;
                styles_.push_back({style, writes});
            }

            void PopStyle()
            {
                const OpenStyle top = styles_.back();
                --activeCount_[static_cast<std::size_t>(top.style)];
                // Opening tags are written for a prefix of styles_ of length emittedStyles_, so
                // the top was opened exactly when the two sizes match. A style with no text inside
                // (as in <b></b>) is popped without writing anything.
                if (styles_.size() == emittedStyles_)
                {
                    if (top.writes && withMarkup_)
                    {
                        out_ += L"{/";
                        out_ += StyleTagName(top.style);
                        out_ += L'}';
                    }
                    --emittedStyles_;
                }
                styles_.pop_back();
            }

            std::wstring Finish()
            {
                // Closes styles still open, innermost first.
                while (!styles_.empty())
                    PopStyle();
                // Only plain text is trimmed, removing the trailing blanks that line breaks leave
                // there.
                if (!withMarkup_)
                    while (!out_.empty() && out_.back() == L' ')
                        out_.pop_back();
                return std::move(out_);
            }

        private:
            // One counter for each of the five InlineStyle values, indexed by their cast value.
            static constexpr std::size_t kStyleCount = 5;

            struct OpenStyle
            {
                InlineStyle style;
                bool writes;
            };

            void FlushBlockBreak()
            {
                if (pendingBlockBreak_ && !out_.empty() && !atLineStart_)
                    EmitNewline();
                pendingBlockBreak_ = false;
            }

            void EmitNewline()
            {
                out_ += withMarkup_ ? L'\n' : L' ';
                atLineStart_ = true;
            }

            // Characters written as they stand (no white space to collapse).
            void Characters(std::wstring_view run)
            {
                FlushBlockBreak();
                // A pending blank is dropped at the very start and at the start of a line.
                if (pendingSpace_ && !atLineStart_ && !out_.empty())
                    out_ += L' ';
                pendingSpace_ = false;
                // Opens every style pushed since the last characters, in push order, so the tags
                // nest as the elements do. Styles that do not write still advance the count.
                for (; emittedStyles_ < styles_.size(); ++emittedStyles_)
                {
                    const OpenStyle& open = styles_[emittedStyles_];
                    if (!open.writes || !withMarkup_)
                        continue;
                    out_ += L'{';
                    out_ += StyleTagName(open.style);
                    out_ += L'}';
                }
                if (withMarkup_)
                    AppendEscaped(out_, run);
                else
                    out_ += run;
                atLineStart_ = false;
            }

            bool withMarkup_;
            std::wstring out_;
            bool pendingSpace_ = false;
            bool pendingBlockBreak_ = false;
            bool atLineStart_ = true;
            std::vector<OpenStyle> styles_;
            std::size_t emittedStyles_ = 0;
            std::array<int, kStyleCount> activeCount_{};
        };

        // styleCount lets leave pop exactly the styles that entering this element pushed.
        struct OpenElement
        {
            ElementBoundary boundary;
            std::size_t styleCount;
            WhiteSpaceMode whiteSpace;
        };

        // Renders root's content: all its children, or, when children is
        // given, those (a null node among them a block boundary). Subtrees
        // for which leaveOut holds are not rendered.
        std::wstring Render(const pugi::xml_node& root, const ElementPresenter& presenter, bool withMarkup,
                            const std::vector<pugi::xml_node>* children = nullptr,
                            const LeaveOut& leaveOut = {})
        {
            IpTextWriter writer(withMarkup);
            // A text root renders its own text collapsed; any other node that is not an element or
            // a document gives an empty string.
            if (root.type() != pugi::node_element && root.type() != pugi::node_document)
            {
                if (root.type() == pugi::node_pcdata || root.type() == pugi::node_cdata)
                    writer.Text(root.value(), WhiteSpaceMode::Collapse);
                return writer.Finish();
            }
            std::vector<OpenElement> open;

            // Enters a node: writes its text, or opens an element. True when
            // the element's children are to be visited.
            auto enter = [&](const pugi::xml_node& node) -> bool {
                // A left-out node is skipped with its whole subtree and adds no boundary.
                if (leaveOut && leaveOut(node))
                    return false;
                // The mode is inherited from the innermost open element, and is Collapse at the
                // top.
                const WhiteSpaceMode mode = open.empty() ? WhiteSpaceMode::Collapse : open.back().whiteSpace;
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                {
                    writer.Text(node.value(), mode);
                    return false;
                }
                if (node.type() != pugi::node_element && node.type() != pugi::node_document)
                    return false;
                // A document node gets a default presentation, so it is shown with no styles.
                const ElementPresentation presentation = node.type() == pugi::node_element
                                                             ? presenter.Describe(node)
                                                             : ElementPresentation{};
                if (!presentation.shown)
                    return false;
                if (presentation.boundary == ElementBoundary::LineBreak)
                {
                    // A line-break element's children are not visited, and nothing is pushed on
                    // open for it.
                    writer.LineBreak();
                    return false;
                }
                if (presentation.boundary == ElementBoundary::Block)
                    writer.BlockBoundary();
                for (InlineStyle style : presentation.styles)
                    writer.PushStyle(style);
                open.push_back({presentation.boundary, presentation.styles.size(), presentation.whiteSpace.value_or(mode)});
                return true;
            };
            auto leave = [&]() {
                const OpenElement element = open.back();
                open.pop_back();
                for (std::size_t i = 0; i < element.styleCount; ++i)
                    writer.PopStyle();
                if (element.boundary == ElementBoundary::Block)
                    writer.BlockBoundary();
                else if (element.boundary == ElementBoundary::Cell)
                    writer.CellBoundary();
            };

            // A hidden or left-out root gives an empty result.
            if (!enter(root))
                return writer.Finish();
            if (!children)
                WalkDescendants(root, enter, [&](const pugi::xml_node&) { leave(); });
            else
                for (const pugi::xml_node& child : *children)
                {
                    if (!child)
                        writer.BlockBoundary();
                    else if (enter(child))
                    {
                        // The child's own leave comes after its descendants, because enter(child)
                        // was called here rather than by the walk.
                        WalkDescendants(child, enter, [&](const pugi::xml_node&) { leave(); });
                        leave();
                    }
                }
            // Closes the root entered above.
            leave();
            return writer.Finish();
        }
    }

    std::wstring RenderParagraphText(const pugi::xml_node& element, const ElementPresenter& presenter)
    {
        // A null element gives an empty string.
        if (!element)
            return {};
        return Render(element, presenter, true);
    }

    std::wstring RenderParagraphText(const pugi::xml_node& element, const std::vector<pugi::xml_node>& children,
                                     const ElementPresenter& presenter, const LeaveOut& leaveOut)
    {
        if (!element)
            return {};
        return Render(element, presenter, true, &children, leaveOut);
    }

    std::wstring RenderParagraphText(const pugi::xml_node& element, const StyleRules* css)
    {
        if (!element)
            return {};
        // A presenter is built anew for each call; the overloads that take a presenter avoid
        // remaking its resolver.
        return Render(element, ElementPresenter(css), true);
    }

    std::wstring RenderPlainText(const pugi::xml_node& element, const ElementPresenter& presenter)
    {
        if (!element)
            return {};
        return Render(element, presenter, false);
    }

    std::wstring RenderPlainText(const pugi::xml_node& element, const StyleRules* css)
    {
        if (!element)
            return {};
        return Render(element, ElementPresenter(css), false);
    }
}
