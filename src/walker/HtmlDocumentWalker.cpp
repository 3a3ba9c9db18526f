#include "walker/HtmlDocumentWalker.h"

#include "common/AsciiText.h"
#include "common/SharedWork.h"
#include "css/CssSheetParser.h"
#include "css/CssValues.h"
#include "css/ElementPresentation.h"
#include "css/StyleResolver.h"
#include "html/ClassList.h"
#include "html/ElementKinds.h"
#include "html/HtmlSerializer.h"
#include "html/HtmlStream.h"
#include "html/PresentationAttributes.h"
#include "html/TreeWalk.h"
#include "latex/LatexFormula.h"
#include "picture/PictureDecoder.h"
#include "table/TableBuilder.h"
#include "text/InlineText.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace HtmlToIp::detail
{
    namespace
    {
        // Records as the walk makes them: a queue grows without moving what
        // it holds, where a vector's growth holds two copies of its array
        // (and the texts rendered beside the walk are written into them).
        using RecordQueue = std::deque<ContentRecord>;

        // A paragraph whose text has nothing to show is not kept.
        bool IsBlankParagraph(const ContentRecord& record)
        {
            const auto* paragraph = std::get_if<ParagraphRecord>(&record);
            return paragraph != nullptr && TrimHtmlWhitespace(paragraph->paragraph.text).empty();
        }
    }

    using namespace std::string_view_literals;

    namespace
    {
        enum class Role
        {
            Skip,          // non-content: script, style, head, hidden elements
            Container,     // holds blocks and inline runs: div, section, body ...
            Paragraph,     // one paragraph of inline content: p, pre, dt ...
            Heading,       // h1 to h6
            List,          // ul, ol
            Table,
            Picture,       // img, svg
            Formula,       // class "latex"
            LineBreak,     // br
            Rule,          // hr: nothing to keep
            Inline,        // everything else: part of an inline run
        };


        // The value of property in a style attribute's value, if declared there.
        std::wstring InlineStyleValue(std::wstring_view style, std::wstring_view property)
        {
            if (style.empty())
                return {};
            const auto declarations = ParseDeclarationList(style);
            const auto found = declarations.find(std::wstring(property));
            return found == declarations.end() ? std::wstring() : found->second;
        }

        // An ordered list's item number as its type attribute shows it: "1"
        // decimal, "a"/"A" letters (a..z, aa..), "i"/"I" roman numerals up to
        // 3999. Numbers those cannot show, and unknown types, stay decimal.
        std::wstring ListNumber(long number, wchar_t type)
        {
            std::wstring text;
            if ((type == L'a' || type == L'A') && number > 0)
            {
                for (long n = number; n > 0; n = (n - 1) / 26)
                    text.insert(text.begin(), static_cast<wchar_t>(type + (n - 1) % 26));
                return text;
            }
            if ((type == L'i' || type == L'I') && number > 0 && number < 4000)
            {
                static const std::pair<int, const wchar_t*> kRoman[] = {
                    {1000, L"M"}, {900, L"CM"}, {500, L"D"}, {400, L"CD"}, {100, L"C"}, {90, L"XC"}, {50, L"L"},
                    {40, L"XL"}, {10, L"X"}, {9, L"IX"}, {5, L"V"}, {4, L"IV"}, {1, L"I"}};
                long n = number;
                for (const auto& [value, letters] : kRoman)
                    for (; n >= value; n -= value)
                        text += letters;
                return type == L'i' ? ToAsciiLower(text) : text;
            }
            return std::to_wstring(number);
        }

        // The LaTeX of a formula element: its text as written, line ends
        // included (a % comment runs to the end of its line, and so does a
        // metadata tag), a br as a line end.
        std::wstring FormulaSource(const pugi::xml_node& formula)
        {
            std::wstring source;
            std::vector<pugi::xml_node> stack{formula};
            while (!stack.empty())
            {
                const pugi::xml_node node = stack.back();
                stack.pop_back();
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                    source += node.value();
                else if (std::wstring_view(node.name()) == L"br"sv)
                    source += L'\n';
                for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                    stack.push_back(child);
            }
            return source;
        }

        class Walker
        {
        public:
            Walker(const WalkContext& context)
                : context(context), presenter(context.presenter ? *context.presenter : unstyled)
            {
            }

            // What a piece added below body (or the document element, for a
            // document without one). The elements in open (body among them,
            // but on the last piece) get more children in later pieces: the
            // walk goes into those that hold blocks, and waits for the end of
            // the others. Then every node walked is removed, being done with,
            // but those of an inline run still open and the open elements; on
            // the last piece, nothing is.
            void Feed(pugi::xml_node body, const std::vector<pugi::xml_node>& open, bool last)
            {
                if (!started)
                    frames.push_back({body, {}, {}, true});
                started = true;
                {
                    // The texts still to render read this piece's nodes:
                    // all are rendered before any goes, however the walk ends.
                    const RenderAtExit rendered{*this};
                    Walk(open);
                }
                // The next piece may change the shells' attributes and reuse
                // the addresses of the nodes freed below.
                alignments.clear();
                if (!failure && !last)
                    RemoveWalked(open);
            }

            // After the last Feed. Blank paragraphs are left out.
            Result<RecordQueue> Finish()
            {
                {
                    const RenderAtExit rendered{*this};
                    if (!failure)
                        Walk({});
                }
                if (failure)
                    return std::move(*failure);
                std::erase_if(records, IsBlankParagraph);
                return std::move(records);
            }

            const std::optional<Error>& Failure() const { return failure; }

        private:
            // Waits for the texts of the piece walked, and makes a render
            // that ran out of memory the walk's failure.
            struct RenderAtExit
            {
                Walker& walker;
                ~RenderAtExit()
                {
                    walker.renders.Finish();
                    walker.renderText.PlaceHelperTexts();
                    if (walker.renderText.failed && !walker.failure)
                        walker.failure = Error::OutOfMemory();
                }
            };

            // A text to render into its record: the IP text of element (or
            // of children), or element's markup.
            struct PendingRender
            {
                std::wstring* target;
                pugi::xml_node element;
                std::optional<std::vector<pugi::xml_node>> children; // none: all of element's
                LeaveOut leaveOut;
                bool markup = false;
            };

            // The renders are independent and read only the tree and the
            // style sheet, which nothing changes while a piece is walked:
            // with a renderer they run on two threads, beside the walk, and
            // give the same texts in the same records.
            //
            // A thread allocates from a heap of its own: texts the helper
            // allocated would stay in its heap while the walk's thread keeps
            // the memory each freed piece leaves in its own, and a long
            // document's peak grew by a piece (6 % for 50 MB). So the helper
            // keeps its texts in one buffer it reuses, and the walk's thread
            // copies them into their records.
            struct RenderText
            {
                explicit RenderText(const ElementPresenter& presenter) : presenter(presenter) {}

                const ElementPresenter& presenter;
                const std::thread::id walkThread = std::this_thread::get_id();
                std::atomic<bool> failed{false}; // a render ran out of memory
                // The helper's texts, one after another, and where each goes.
                struct Placed
                {
                    std::wstring* target;
                    std::size_t offset;
                    std::size_t length;
                };
                std::wstring helperTexts;
                std::vector<Placed> helperPlaced;

                void operator()(PendingRender& pending) noexcept
                {
                    try
                    {
                        std::wstring text = pending.markup     ? SerializeOuterHtml(pending.element)
                                            : pending.children ? RenderParagraphText(pending.element, *pending.children,
                                                                                     presenter, pending.leaveOut)
                                                               : RenderParagraphText(pending.element, presenter);
                        if (std::this_thread::get_id() == walkThread)
                        {
                            *pending.target = std::move(text);
                            return;
                        }
                        // Placed only once it is there, so that placing never reads past the buffer.
                        const std::size_t offset = helperTexts.size();
                        helperTexts += text;
                        helperPlaced.push_back({pending.target, offset, text.size()});
                    }
                    catch (const std::bad_alloc&)
                    {
                        failed = true;
                    }
                }

                // On the walk's thread, once the helper is done.
                void PlaceHelperTexts() noexcept
                {
                    try
                    {
                        for (const Placed& placed : helperPlaced)
                            placed.target->assign(helperTexts, placed.offset, placed.length);
                    }
                    catch (const std::bad_alloc&)
                    {
                        failed = true;
                    }
                    helperPlaced.clear();
                    helperTexts.clear();
                }
            };

            // Walks containers, each with the inline run it has open, from
            // where the last piece stopped; returns at the end of an element
            // still open, or before an open one it must wait for.
            void Walk(const std::vector<pugi::xml_node>& open)
            {
                const auto isOpen = [&](const pugi::xml_node& node) {
                    return std::find(open.begin(), open.end(), node) != open.end();
                };
                while (!frames.empty() && !failure)
                {
                    Frame& frame = frames.back();
                    const pugi::xml_node child = frame.walked ? frame.walked.next_sibling() : frame.container.first_child();
                    if (!child)
                    {
                        if (isOpen(frame.container))
                            return; // the rest comes in later pieces
                        // A run that is body's whole content renders from
                        // body itself, which must then hold nothing else.
                        if (frames.size() == 1 && frame.runIsWhole)
                            RemoveAllBut(frame.container, AnyOf(frame.run), {});
                        FlushRun(frame.container, frame.run, frame.runIsWhole);
                        frames.pop_back();
                        continue;
                    }
                    // An element still being parsed is walked into while it
                    // reads as a container, which its attributes and style
                    // alone decide; any other is walked once it has ended.
                    const bool open = isOpen(child);
                    if (open && !IsContainerKind(child))
                        return;
                    const Role role = RoleOf(child);
                    if (open && role != Role::Container)
                        return;
                    frame.walked = child;
                    if (role == Role::Inline)
                    {
                        frame.run.push_back(child);
                        continue;
                    }
                    if (role == Role::Skip)
                        continue;
                    FlushRun(frame.container, frame.run, false);
                    frame.runIsWhole = false;
                    WalkContainerChild(child, role);
                    // Containers, and those a list held, are walked next, in order.
                    std::vector<pugi::xml_node> containers = std::move(pending);
                    pending.clear();
                    for (auto it = containers.rbegin(); it != containers.rend(); ++it)
                        frames.push_back({*it, {}, {}, true}); // invalidates frame
                }
            }

            static bool IsContainerKind(const pugi::xml_node& element)
            {
                const ElementKind kind = TraitsOf(element.name()).kind;
                return kind == ElementKind::Container || kind == ElementKind::TablePart;
            }

            // Removes what each container's walk is done with: every child
            // walked but those of its open inline run and the one the walk
            // went into. A container whose run is still its whole content
            // keeps its children, as the run renders from it (body excepted,
            // which keeps only the run).
            void RemoveWalked(const std::vector<pugi::xml_node>& open)
            {
                for (std::size_t i = 0; i < frames.size(); ++i)
                {
                    Frame& frame = frames[i];
                    if (!frame.walked || (i != 0 && frame.runIsWhole))
                        continue;
                    // The child that holds the next container walked: it, or
                    // a list with a stray container inside.
                    pugi::xml_node inner = i + 1 < frames.size() ? frames[i + 1].container : pugi::xml_node();
                    while (inner && inner.parent() != frame.container)
                        inner = inner.parent();
                    if (i + 1 < frames.size() && !inner)
                        continue; // not below this container: keep it all
                    const LeaveOut inRun = AnyOf(frame.run);
                    RemoveAllBut(frame.container, [&](const pugi::xml_node& child) {
                        return child == inner || (inRun && inRun(child)) ||
                               std::find(open.begin(), open.end(), child) != open.end();
                    }, frame.walked);
                    frame.walked = inner ? inner : frame.run.empty() ? pugi::xml_node() : frame.run.back();
                }
            }

            // Removes the children of container up to last (all, when null) but those kept.
            static void RemoveAllBut(pugi::xml_node container, const LeaveOut& kept, const pugi::xml_node& last)
            {
                for (pugi::xml_node child = container.first_child(); child;)
                {
                    const pugi::xml_node next = child.next_sibling();
                    const bool wasLast = child == last;
                    if (!kept || !kept(child))
                        container.remove_child(child);
                    if (wasLast)
                        return;
                    child = next;
                }
            }

            std::wstring StyleValue(const pugi::xml_node& element, std::wstring_view property) const
            {
                return StyleValue(element, ReadPresentationAttributes(element), property);
            }

            std::wstring StyleValue(const pugi::xml_node& element, const PresentationAttributes& attributes,
                                    std::wstring_view property) const
            {
                std::wstring value = InlineStyleValue(attributes.style, property);
                const StyleResolver* styles = presenter.Resolver();
                if (!value.empty() || !styles || !SheetDeclares(*styles, property))
                    return value;
                const ClassNames classes(styles->ClassesToMatch(attributes.classes));
                StyledElement styled{element.name(), classes.Names(), attributes.id};
                return styles->GetValue(styled, property);
            }

            // Whether the sheet declares property anywhere, asked of the
            // sheet once per walk: the walker asks the same few of every node.
            bool SheetDeclares(const StyleResolver& styles, std::wstring_view property) const
            {
                for (const auto& [name, declared] : declaredProperties)
                    if (name == property)
                        return declared;
                return declaredProperties.emplace_back(property, styles.Declares(property)).second;
            }

            // text-align is inherited: the nearest of the element and its
            // ancestors that sets it, by its style or by its align attribute.
            // The paragraphs of a block share its ancestors, so each element's
            // answer is kept until the piece it belongs to is done with.
            std::optional<HorizontalAlignment> InheritedAlignment(pugi::xml_node element) const
            {
                std::vector<const void*> asked;
                std::optional<HorizontalAlignment> found;
                for (; element.type() == pugi::node_element; element = element.parent())
                {
                    if (const auto known = alignments.find(element.internal_object()); known != alignments.end())
                    {
                        found = known->second;
                        break;
                    }
                    asked.push_back(element.internal_object());
                    found = ParseTextAlign(StyleValue(element, L"text-align"));
                    if (!found)
                        found = ParseTextAlign(element.attribute(L"align").value());
                    if (found)
                        break;
                }
                for (const void* node : asked)
                    alignments.emplace(node, found);
                return found;
            }

            Role RoleOf(const pugi::xml_node& node) const
            {
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                    return Role::Inline;
                if (node.type() != pugi::node_element)
                    return Role::Skip;
                const ElementTraits traits = TraitsOf(node.name());
                const ElementKind kind = traits.kind;
                const PresentationAttributes attributes = ReadPresentationAttributes(node);
                if (kind == ElementKind::NonContent || attributes.hidden ||
                    ToAsciiLower(TrimCssWhitespace(StyleValue(node, attributes, L"display"))) == L"none"sv)
                {
                    if (traits.omittedWithWarning)
                        NoteOmitted(node.name());
                    return Role::Skip;
                }
                if (HasClass(attributes.classes, L"latex") || (kind == ElementKind::Math && TexAnnotationOf(node)))
                    return Role::Formula;
                switch (kind)
                {
                case ElementKind::Picture: return Role::Picture;
                case ElementKind::LineBreak: return Role::LineBreak;
                case ElementKind::Rule: return Role::Rule;
                case ElementKind::Table: return Role::Table;
                case ElementKind::List: return Role::List;
                case ElementKind::Heading: return Role::Heading;
                case ElementKind::Paragraph: return Role::Paragraph;
                case ElementKind::Container:
                case ElementKind::TablePart: return Role::Container;
                default: return Role::Inline; // MathML without TeX among them: its text shows
                }
            }

            // The TeX a MathML formula carries beside its presentation
            // (<annotation encoding="application/x-tex">), if any.
            static pugi::xml_node TexAnnotationOf(const pugi::xml_node& math)
            {
                return math.find_node([](const pugi::xml_node& n) {
                    return EqualsAsciiNoCase(n.name(), L"annotation"sv) &&
                           EqualsAsciiNoCase(TrimHtmlWhitespace(std::wstring_view(n.attribute(L"encoding").value())),
                                             L"application/x-tex");
                });
            }

            // Names an element whose content the document leaves out, once.
            void NoteOmitted(const wchar_t* name) const
            {
                if (!context.report)
                    return;
                auto& names = context.report->omittedElements;
                const std::wstring lower = ToAsciiLower(name);
                if (std::find(names.begin(), names.end(), lower) == names.end())
                    names.push_back(lower);
            }

            // Whether anything below top could be a picture or a formula, or
            // an element whose omission the report names: only then must each
            // node's role be asked, which costs a style lookup per node. Most
            // inline runs hold none of these.
            static bool MayHoldSpecial(const pugi::xml_node& top)
            {
                bool found = false;
                WalkDescendants(
                    top,
                    [&](const pugi::xml_node& node) {
                        if (found || node.type() != pugi::node_element)
                            return false;
                        const ElementTraits traits = TraitsOf(node.name());
                        found = traits.kind == ElementKind::Picture || traits.kind == ElementKind::Math ||
                                traits.omittedWithWarning || HasClass(node, L"latex");
                        return !found;
                    },
                    [](const pugi::xml_node&) {});
                return found;
            }

            // Pictures and formulas inside an inline subtree (not descending into them).
            template <typename Visit>
            void ForEachSpecialInside(const pugi::xml_node& top, Visit visit) const
            {
                if (!MayHoldSpecial(top))
                    return;
                std::vector<pugi::xml_node> stack{top};
                while (!stack.empty())
                {
                    pugi::xml_node node = stack.back();
                    stack.pop_back();
                    const Role role = RoleOf(node);
                    if (node != top && (role == Role::Picture || role == Role::Formula))
                    {
                        visit(node);
                        continue;
                    }
                    if (role == Role::Skip || role == Role::Table)
                        continue;
                    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                        stack.push_back(child);
                }
            }

            // Renders a run of sibling inline nodes as one paragraph styled as
            // their parent, then the pictures and formulas nested in them.
            void FlushRun(const pugi::xml_node& parent, std::vector<pugi::xml_node>& run, bool wholeParent)
            {
                if (run.empty())
                    return;
                std::vector<pugi::xml_node> nested;
                for (const auto& node : run)
                    ForEachSpecialInside(node, [&](const pugi::xml_node& n) { nested.push_back(n); });

                // Blanks between blocks are most runs, and show nothing.
                if (std::all_of(run.begin(), run.end(), IsBlankText))
                    run.clear();
                else
                {
                    // A paragraph whose text turns out blank is dropped in Finish.
                    ParagraphRecord paragraph;
                    paragraph.alignment = InheritedAlignment(parent);
                    if (const auto width = ParseCssLength(StyleValue(parent, L"width")))
                    {
                        paragraph.width = width->value;
                        paragraph.widthUnit = width->unit;
                    }
                    records.push_back(std::move(paragraph));
                    std::wstring& text = std::get<ParagraphRecord>(records.back()).paragraph.text;
                    if (wholeParent && nested.empty())
                        RenderLater(text, parent, std::nullopt, {});
                    else
                        RenderLater(text, parent, std::move(run), AnyOf(nested));
                    run.clear();
                }
                for (const auto& node : nested)
                    EmitSpecial(node);
            }

            static bool IsBlankText(const pugi::xml_node& node)
            {
                if (node.type() != pugi::node_pcdata)
                    return false;
                return TrimHtmlWhitespace(node.value()).empty();
            }

            // Renders the IP text of element (or of the given children of
            // it) into target, by the time the piece is walked: target must
            // stay where it is until then.
            void RenderLater(std::wstring& target, const pugi::xml_node& element,
                             std::optional<std::vector<pugi::xml_node>> children, LeaveOut leaveOut)
            {
                renders.Add({&target, element, std::move(children), std::move(leaveOut)});
            }

            void EmitSpecial(const pugi::xml_node& node)
            {
                if (RoleOf(node) == Role::Formula)
                    EmitFormula(node);
                else
                    EmitPicture(node);
            }

            // Whether a node is one of nodes (none when there are none): the
            // pictures and formulas a rendering leaves out, being records of
            // their own, or the inline run a piece keeps.
            static LeaveOut AnyOf(const std::vector<pugi::xml_node>& nodes)
            {
                if (nodes.empty())
                    return {};
                std::vector<const void*> sorted;
                sorted.reserve(nodes.size());
                for (const pugi::xml_node& node : nodes)
                    sorted.push_back(node.internal_object());
                std::sort(sorted.begin(), sorted.end(), std::less<>());
                return [sorted = std::move(sorted)](const pugi::xml_node& node) {
                    return std::binary_search(sorted.begin(), sorted.end(),
                                              static_cast<const void*>(node.internal_object()), std::less<>());
                };
            }

            void EmitFormula(const pugi::xml_node& node)
            {
                const pugi::xml_node tex =
                    TraitsOf(node.name()).kind == ElementKind::Math ? TexAnnotationOf(node) : pugi::xml_node();
                records.push_back(ParseLatexFormula(tex ? std::wstring(tex.text().get()) : FormulaSource(node)));
            }

            void EmitPicture(const pugi::xml_node& node)
            {
                static const UnitMappings kNoMappings;
                const PictureSettings settings{context.unitMappings ? *context.unitMappings : kNoMappings,
                                               context.pictureDpi};
                IpPicture picture;
                const bool inlineSvg = EqualsAsciiNoCase(node.name(), L"svg"sv);
                Result<std::vector<std::uint8_t>> loaded =
                    inlineSvg ? DecodeInlineSvg(node, settings)
                              : LoadPictureSource(node.attribute(L"src").value(),
                                                  PictureFileAccess{context.files ? *context.files
                                                                                  : platform::SystemFileSystem(),
                                                                    context.baseDirectory, context.allowedFolder},
                                                  settings);
                if (loaded)
                    picture.source = std::move(*loaded);
                else if (loaded.error().kind == ErrorKind::OutOfMemory)
                    failure = std::move(loaded).error();
                else
                {
                    picture.errorMessage = std::move(loaded).error().message;
                    if (context.report)
                        ++(picture.errorMessage.starts_with(kRefusedPicturePrefix) ? context.report->refusedPictures
                                                                                   : context.report->failedPictures);
                }
                if (!inlineSvg)
                    for (const wchar_t* attribute : {L"alt", L"title"})
                        if (const std::wstring_view title = node.attribute(attribute).value(); !title.empty())
                        {
                            picture.title = title;
                            break;
                        }
                records.push_back(std::move(picture));
            }

            // Tables share one document-wide budget of cells made by spans.
            // Their cells are rendered as paragraphs are, beside the walk.
            void EmitTable(const pugi::xml_node& node)
            {
                spanBudget.capped = false;
                cellsLater.clear();
                records.push_back(BuildTable(node, presenter, &spanBudget, &cellsLater));
                if (spanBudget.capped && context.report)
                    ++context.report->cappedTables;
                IpTable& table = std::get<IpTable>(records.back());
                renders.Add({&table.html, node, std::nullopt, {}, true});
                for (const TableCell& cell : cellsLater)
                    RenderLater(table.rows[cell.row][cell.column], cell.element, std::nullopt, {});
            }

            void EmitHeading(const pugi::xml_node& node)
            {
                std::vector<pugi::xml_node> specials;
                ForEachSpecialInside(node, [&](const pugi::xml_node& n) { specials.push_back(n); });
                HeadingRecord heading;
                heading.level = node.name()[1] - L'0';
                records.push_back(std::move(heading));
                std::wstring& text = std::get<HeadingRecord>(records.back()).text;
                if (specials.empty())
                    RenderLater(text, node, std::nullopt, {});
                else // its formulas are records of their own, not also part of its text
                    RenderLater(text, node, std::vector<pugi::xml_node>(node.children().begin(), node.children().end()),
                                 AnyOf(specials));
                for (const auto& special : specials)
                    EmitSpecial(special);
            }

            // Splits a paragraph at its direct picture and formula children.
            void EmitParagraph(const pugi::xml_node& node)
            {
                std::vector<pugi::xml_node> run;
                bool split = false;
                for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                {
                    const Role role = RoleOf(child);
                    if (role == Role::Picture || role == Role::Formula)
                    {
                        FlushRun(node, run, false);
                        EmitSpecial(child);
                        split = true;
                    }
                    else
                    {
                        run.push_back(child);
                    }
                }
                FlushRun(node, run, !split);
            }

            struct PendingList
            {
                pugi::xml_node list;
                int depth;
            };

            // Items in order; a nested list follows its item's own text.
            void EmitList(const pugi::xml_node& top, int topDepth)
            {
                struct Frame
                {
                    pugi::xml_node next; // next child of the list to look at
                    bool ordered;
                    wchar_t numbering;   // the ol type: 1, a, A, i or I
                    long number;
                    int step;
                    int depth;
                };
                auto startFrame = [&](const pugi::xml_node& list, int depth) {
                    const bool ordered = std::wstring_view(list.name()) == L"ol"sv;
                    const bool reversed = ordered && list.attribute(L"reversed");
                    long start = reversed ? 0 : 1;
                    if (reversed)
                        for (auto li : list.children(L"li"))
                            (void)li, ++start;
                    if (auto attribute = list.attribute(L"start"))
                        start = attribute.as_int(static_cast<int>(start));
                    const std::wstring_view type = list.attribute(L"type").value();
                    const wchar_t numbering = type.size() == 1 ? type[0] : L'1';
                    return Frame{list.first_child(), ordered, numbering, start, reversed ? -1 : 1, depth};
                };
                std::vector<Frame> stack{startFrame(top, topDepth)};
                while (!stack.empty() && !failure)
                {
                    Frame& frame = stack.back();
                    if (!frame.next)
                    {
                        stack.pop_back();
                        continue;
                    }
                    pugi::xml_node child = frame.next;
                    frame.next = child.next_sibling();
                    const Role role = RoleOf(child);
                    if (role == Role::List)
                    {
                        stack.push_back(startFrame(child, frame.depth + 1));
                        continue;
                    }
                    if (std::wstring_view(child.name()) != L"li"sv)
                    {
                        // Stray content inside a list still shows.
                        if (role != Role::Skip)
                            WalkContainerChild(child, role);
                        continue;
                    }
                    if (role == Role::Skip)
                        continue;
                    if (auto value = child.attribute(L"value"))
                        frame.number = value.as_int(static_cast<int>(frame.number));
                    ListItemRecord item;
                    item.depth = frame.depth;
                    item.marker = frame.ordered ? ListNumber(frame.number, frame.numbering) + L"." : L"\u2022";
                    frame.number += frame.step;
                    // The item's text without its nested lists and specials.
                    std::vector<pugi::xml_node> nestedLists;
                    std::vector<pugi::xml_node> specials;
                    std::vector<pugi::xml_node> textParts;
                    // A nested list or table is a block of its own: the item's
                    // text before and after it stays on two lines (a null
                    // node is a block boundary to the renderer).
                    const pugi::xml_node boundary;
                    for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling())
                    {
                        const Role partRole = RoleOf(part);
                        if (partRole == Role::List || partRole == Role::Table)
                            textParts.push_back(boundary);
                        if (partRole == Role::List)
                            nestedLists.push_back(part);
                        else if (partRole == Role::Picture || partRole == Role::Formula || partRole == Role::Table)
                            specials.push_back(part);
                        else
                        {
                            ForEachSpecialInside(part, [&](const pugi::xml_node& n) { specials.push_back(n); });
                            textParts.push_back(part);
                        }
                    }
                    records.push_back(std::move(item));
                    RenderLater(std::get<ListItemRecord>(records.back()).text, child, std::move(textParts),
                                 AnyOf(specials));
                    for (const auto& special : specials)
                    {
                        if (RoleOf(special) == Role::Table)
                            EmitTable(special);
                        else
                            EmitSpecial(special);
                    }
                    // Nested lists go on the stack in reverse so the first runs first.
                    Frame resumed = stack.back();
                    stack.pop_back();
                    stack.push_back(resumed);
                    for (auto it = nestedLists.rbegin(); it != nestedLists.rend(); ++it)
                        stack.push_back(startFrame(*it, resumed.depth + 1));
                }
            }

            // One child of a container that is not part of an inline run.
            void WalkContainerChild(const pugi::xml_node& child, Role role)
            {
                switch (role)
                {
                case Role::Container: pending.push_back(child); break;
                case Role::Paragraph: EmitParagraph(child); break;
                case Role::Heading: EmitHeading(child); break;
                case Role::List: EmitList(child, 1); break;
                case Role::Table: EmitTable(child); break;
                case Role::Picture: EmitPicture(child); break;
                case Role::Formula: EmitFormula(child); break;
                case Role::LineBreak: records.push_back(LineBreakRecord{}); break;
                case Role::Skip:
                case Role::Rule:
                case Role::Inline: break;
                }
            }

            const WalkContext& context;
            const ElementPresenter unstyled{nullptr};  // when the context gives no presenter
            const ElementPresenter& presenter;
            RecordQueue records;
            std::vector<pugi::xml_node> pending; // containers met, to walk next
            // The containers being walked, body first, each inside the one
            // before; they stay from one piece to the next.
            struct Frame
            {
                pugi::xml_node container;
                pugi::xml_node walked; // the last child walked; null: none yet
                std::vector<pugi::xml_node> run;
                bool runIsWhole; // the run started at the first child
            };
            std::vector<Frame> frames;
            bool started = false;
            mutable std::vector<std::pair<std::wstring, bool>> declaredProperties;
            // InheritedAlignment's answers by element, for the piece being
            // walked: its nodes are freed (and their addresses reused) after it.
            mutable std::unordered_map<const void*, std::optional<HorizontalAlignment>> alignments;
            std::optional<Error> failure; // the walk stops at the first
            // Texts rendered into records while the piece is walked; they
            // are all done before it ends, so before records go.
            RenderText renderText{presenter};
            SharedWork<PendingRender, RenderText> renders{context.renderer, renderText};
            SpanCellBudget spanBudget{kMaxDocumentSpanCells};
            std::vector<TableCell> cellsLater; // reused by EmitTable
        };
    }

    namespace
    {
        // Walks each piece of a document as the parser hands it over.
        class WalkingReader final : public HtmlBodyReader
        {
        public:
            explicit WalkingReader(const WalkContext& context) : context_(context), walker_(std::in_place, context) {}

            Result<void> Read(pugi::xml_node body, const std::vector<pugi::xml_node>& open, bool last) override
            {
                walker_->Feed(body, open, last);
                if (walker_->Failure())
                    return *walker_->Failure();
                return Success();
            }

            Result<void> End(pugi::xml_node) override
            {
                result_ = walker_->Finish();
                if (!*result_)
                    return result_->error();
                return Success();
            }

            void Restart() override
            {
                if (context_.report != nullptr)
                    *context_.report = WalkReport();
                result_.reset();
                walker_.emplace(context_);
            }

            // Called once the parser's tree is gone, so that the records'
            // one contiguous copy does not add to the parse's peak memory.
            Result<std::vector<ContentRecord>> TakeRecords()
            {
                if (!result_)
                    return std::vector<ContentRecord>();
                if (!*result_)
                    return std::move(*result_).error();
                RecordQueue& queue = **result_;
                std::vector<ContentRecord> records;
                records.reserve(queue.size());
                for (; !queue.empty(); queue.pop_front())
                    records.push_back(std::move(queue.front()));
                return records;
            }

        private:
            const WalkContext& context_;
            std::optional<Walker> walker_;
            std::optional<Result<RecordQueue>> result_;
        };
    }

    Result<std::vector<ContentRecord>> WalkHtmlUtf8(std::string_view utf8, const WalkContext& context,
                                                    HtmlParseReport* report, std::size_t chunkBytes)
    {
        WalkingReader reader(context);
        if (Result<void> streamed = StreamHtmlUtf8(utf8, reader, report, chunkBytes); !streamed)
            return std::move(streamed).error();
        return reader.TakeRecords();
    }
}
