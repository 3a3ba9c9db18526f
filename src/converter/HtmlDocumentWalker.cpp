/*
 * Turns a parsed HTML document into an ordered list of content records: paragraphs, headings, list
 * items, tables, pictures, formulas and line breaks. Walker gives each node a role in RoleOf, from
 * its tag name, its hidden attribute, its display style and a latex class. WalkContainer walks
 * containers with an explicit stack, gathering runs of sibling inline nodes that FlushRun renders
 * as one paragraph and handing block children to the Emit methods. Pictures and formulas nested in
 * rendered text are cut out of a scratch copy and emitted as records of their own after that text.
 * Containers met by WalkContainerChild reach WalkContainer's stack through the shared pending
 * vector.
 */
#include "converter/HtmlDocumentWalker.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "css/CssSheetParser.h"
#include "css/CssValues.h"
#include "css/StyleResolver.h"
#include "html/HtmlSerializer.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "table/TableBuilder.h"
#include "text/ElementPresentation.h"
#include "text/InlineText.h"

#include <HtmlToIp/CommonTestable.h>

#include <glib.h>

#include <algorithm>
#include <optional>
#include <cwctype>
#include <string_view>

namespace HtmlToIp::detail
{
    namespace
    {
        // RoleOf gives each node one role, and Skip is tested before all others, so a hidden img
        // or a display:none table yields nothing at all.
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

        // The comparison is exact, so a name matches only when written in the case listed here.
        bool IsOneOf(std::wstring_view name, std::initializer_list<std::wstring_view> names)
        {
            return std::find(names.begin(), names.end(), name) != names.end();
        }

        // Matches a whole entry of the list GetClasses returns, never part of one.
        bool HasClass(const pugi::xml_node& element, std::wstring_view name)
        {
            const auto classes = CommonTestable::GetClasses(element);
            return std::find(classes.begin(), classes.end(), name) != classes.end();
        }


        // The value of property in the element's style attribute, if declared there.
        std::wstring InlineStyleValue(const pugi::xml_node& element, const std::wstring& property)
        {
            // A missing attribute and an empty one both give an empty string, which callers read
            // as "not declared".
            const pugi::xml_attribute style = element.attribute(L"style");
            if (!style || *style.value() == 0)
                return {};
            const auto declarations = ParseDeclarationList(style.value());
            const auto found = declarations.find(property);
            return found == declarations.end() ? std::wstring() : found->second;
        }

        // An ordered list's item number as its type attribute shows it: "1"
        // decimal, "a"/"A" letters (a..z, aa..), "i"/"I" roman numerals up to
        // 3999. Numbers those cannot show, and unknown types, stay decimal.
        std::wstring ListNumber(long number, wchar_t type)
        {
            std::wstring text;
            // Letters count without a zero digit: for 28, (28-1)%26 gives 'b', then n becomes 1
            // and gives 'a', so "ab"; 26 gives "z" and 27 gives "aa". The letter's case follows
            // type, which serves as the base character.
            if ((type == L'a' || type == L'A') && number > 0)
            {
                for (long n = number; n > 0; n = (n - 1) / 26)
                    text.insert(text.begin(), static_cast<wchar_t>(type + (n - 1) % 26));
                return text;
            }
            // Example: 1994 takes M, CM, XC and IV to give "MCMXCIV". Zero, negative numbers and
            // 4000 or more fall through to decimal, as do the type "1" and unknown types.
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
            // A preorder walk with an explicit stack. Text and CDATA nodes are appended untouched,
            // with no whitespace folding, so LaTeX line structure survives. Other elements add
            // nothing of their own, but their children are still walked.
            std::wstring source;
            std::vector<pugi::xml_node> stack{formula};
            while (!stack.empty())
            {
                const pugi::xml_node node = stack.back();
                stack.pop_back();
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                    source += node.value();
                else if (std::wstring_view(node.name()) == L"br")
                    source += L'\n';
                // Children are pushed last to first so that they are popped in document order.
                for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                    stack.push_back(child);
            }
            return source;
        }

        // Used once per document: Run moves records out, and pending must be empty between steps
        // of WalkContainer.
        class Walker
        {
        public:
            // unstyled is declared before presenter, so it is already constructed when presenter
            // binds to it. A Walker must not outlive context, which it holds by reference.
            Walker(const WalkContext& context)
                : context(context), presenter(context.presenter ? *context.presenter : unstyled)
            {
            }

            std::vector<ContentRecord> Run(const pugi::xml_document& document)
            {
                // A document with no element yields no records. Otherwise the body child of the
                // root is walked, or the root itself when it has none.
                pugi::xml_node root = document.document_element();
                if (!root)
                    return {};
                pugi::xml_node body = root.child(L"body");
                WalkContainer(body ? body : root);
                return std::move(records);
            }

        private:
            // An inline style declaration wins. The stylesheet resolver is asked only when the
            // inline value is empty and a resolver exists, and it is given the element's name,
            // classes and id.
            std::wstring StyleValue(const pugi::xml_node& element, std::wstring_view property) const
            {
                std::wstring value = InlineStyleValue(element, std::wstring(property));
                const StyleResolver* styles = presenter.Resolver();
                if (!value.empty() || !styles)
                    return value;
                const auto classes = CommonTestable::GetClasses(element);
                StyledElement styled{element.name(), classes, element.attribute(L"id").value()};
                return styles->GetValue(styled, property);
            }

            // text-align is inherited: the nearest of the element and its
            // ancestors that sets it, by its style or by its align attribute.
            std::optional<HorizontalAlignment> InheritedAlignment(pugi::xml_node element) const
            {
                // Stops at the first node that is not an element, such as the document node. On
                // each element the style beats the align attribute, and the nearest element wins:
                // <div align="center"><p style="text-align:right"> gives right.
                for (; element.type() == pugi::node_element; element = element.parent())
                {
                    if (auto alignment = ParseTextAlign(StyleValue(element, L"text-align")))
                        return alignment;
                    if (auto alignment = ParseTextAlign(element.attribute(L"align").value()))
                        return alignment;
                }
                return std::nullopt;
            }

            Role RoleOf(const pugi::xml_node& node) const
            {
                // Text and CDATA are inline; comments, processing instructions and other
                // non-element nodes are skipped.
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                    return Role::Inline;
                if (node.type() != pugi::node_element)
                    return Role::Skip;
                const std::wstring_view name = node.name();
                if (IsOneOf(name, {L"script", L"style", L"template", L"noscript", L"head", L"title", L"meta",
                                   L"link", L"base", L"iframe", L"object", L"embed", L"audio", L"video",
                                   L"canvas", L"input", L"select", L"textarea", L"button"}) ||
                    node.attribute(L"hidden") || ToAsciiLower(StyleValue(node, L"display")) == L"none")
                    return Role::Skip;
                // The latex class is tested before any tag name, so <p class="latex"> or <span
                // class="latex"> becomes a formula.
                if (HasClass(node, L"latex"))
                    return Role::Formula;
                if (name == L"img" || name == L"svg")
                    return Role::Picture;
                if (name == L"br")
                    return Role::LineBreak;
                if (name == L"hr")
                    return Role::Rule;
                if (name == L"table")
                    return Role::Table;
                if (name == L"ul" || name == L"ol" || name == L"menu" || name == L"dir")
                    return Role::List;
                if (name.size() == 2 && name[0] == L'h' && name[1] >= L'1' && name[1] <= L'6')
                    return Role::Heading;
                if (IsOneOf(name, {L"p", L"pre", L"dt", L"dd", L"figcaption", L"summary", L"legend", L"address",
                                   L"caption", L"li"}))
                    return Role::Paragraph;
                if (IsOneOf(name, {L"html", L"body", L"div", L"section", L"article", L"aside", L"header",
                                   L"footer", L"main", L"nav", L"blockquote", L"figure", L"form", L"fieldset",
                                   L"details", L"center", L"dl", L"hgroup", L"search", L"dialog"}))
                    return Role::Container;
                // Elements not listed here, such as span, a or em, join inline runs.
                return Role::Inline;
            }

            // Pictures and formulas inside an inline subtree (not descending into them).
            template <typename Visit>
            void ForEachSpecialInside(const pugi::xml_node& top, Visit visit) const
            {
                // top itself is never reported, even when it is a picture or formula. Skip and
                // Table subtrees are not entered, so specials inside tables or hidden elements are
                // left alone. The rest are reported in document order.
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

            // The IP text of parts rendered inside a copy of element, without
            // the pictures and formulas nested in them, which become records
            // of their own.
            std::wstring RenderWithoutSpecials(const pugi::xml_node& element,
                                               const std::vector<pugi::xml_node>& parts) const
            {
                // The copy keeps the element's name and attributes so that its own styling still
                // applies. The source document is never modified.
                pugi::xml_document scratch;
                pugi::xml_node copy = scratch.append_child(element.name());
                for (auto attribute : element.attributes())
                    copy.append_attribute(attribute.name()) = attribute.value();
                for (const auto& node : parts)
                    copy.append_copy(node);
                std::vector<pugi::xml_node> copies;
                ForEachSpecialInside(copy, [&](const pugi::xml_node& n) { copies.push_back(n); });
                // Removal waits until the walk is done, so the tree being traversed does not
                // change under it.
                for (auto& n : copies)
                    n.parent().remove_child(n);
                return RenderParagraphText(copy, presenter);
            }

            // Renders a run of sibling inline nodes as one paragraph styled as
            // their parent, then the pictures and formulas nested in them.
            void FlushRun(const pugi::xml_node& parent, std::vector<pugi::xml_node>& run, bool wholeParent)
            {
                if (run.empty())
                    return;
                // Nested specials are collected before run is cleared, since they are found
                // through its nodes.
                std::vector<pugi::xml_node> nested;
                for (const auto& node : run)
                    ForEachSpecialInside(node, [&](const pugi::xml_node& n) { nested.push_back(n); });

                // Only when the run is every child of parent and holds nothing special is parent
                // rendered directly. Otherwise only the run's nodes are rendered, from a copy with
                // the specials removed.
                std::wstring text = wholeParent && nested.empty() ? RenderParagraphText(parent, presenter)
                                                                  : RenderWithoutSpecials(parent, run);
                run.clear();
                // Whitespace-only text, such as indentation between block children, yields no
                // paragraph, but the specials nested in it are still emitted.
                if (std::any_of(text.begin(), text.end(), [](wchar_t c) { return !std::iswspace(c); }))
                {
                    ParagraphRecord paragraph;
                    paragraph.paragraph.text = std::move(text);
                    // Alignment is inherited through ancestors, while width comes only from
                    // parent's own style.
                    paragraph.alignment = InheritedAlignment(parent);
                    paragraph.width = ParseCssWidth(StyleValue(parent, L"width"));
                    records.push_back(std::move(paragraph));
                }
                for (const auto& node : nested)
                    EmitSpecial(node);
            }

            // Callers pass only Picture or Formula nodes; any node that is not a formula is
            // treated as a picture.
            void EmitSpecial(const pugi::xml_node& node)
            {
                if (RoleOf(node) == Role::Formula)
                    EmitFormula(node);
                else
                    EmitPicture(node);
            }

            void EmitFormula(const pugi::xml_node& node)
            {
                // Without a formula parser, a formula leaves no record at all.
                if (!context.formulas)
                    return;
                records.push_back(context.formulas->Parse(FormulaSource(node)));
            }

            void EmitPicture(const pugi::xml_node& node)
            {
                // A record is always pushed: a default IpPicture when no picture parser is set, or
                // one with errorMessage when an img file cannot be read. An svg is parsed from its
                // own serialized markup. For an img, alt beats title, and the first non-empty one
                // becomes the picture's title.
                IpPicture picture;
                if (std::wstring_view(node.name()) == L"svg")
                {
                    if (context.pictures)
                        picture = context.pictures->Parse(SerializeOuterHtml(node));
                }
                else
                {
                    const std::wstring source = node.attribute(L"src").value();
                    const std::optional<std::wstring> resolved = ResolvePictureSource(source);
                    if (!resolved)
                        picture.errorMessage = L"Picture file cannot be read: " + source;
                    else if (context.pictures)
                        picture = context.pictures->Parse(*resolved);
                    for (const wchar_t* attribute : {L"alt", L"title"})
                        if (const std::wstring_view title = node.attribute(attribute).value(); !title.empty())
                        {
                            picture.title = title;
                            break;
                        }
                }
                records.push_back(std::move(picture));
            }

            // A picture file named relative to the document becomes a data URL;
            // nullopt when that file cannot be read or is empty.
            std::optional<std::wstring> ResolvePictureSource(const std::wstring& source) const
            {
                const std::wstring lower = ToAsciiLower(source.substr(0, 8));
                if (source.empty() || lower.starts_with(L"data:") || lower.starts_with(L"http:") ||
                    lower.starts_with(L"https:"))
                    return source;
                std::filesystem::path file = platform::PathFromWide(source);
                if (lower.starts_with(L"file://"))
                    file = platform::PathFromWide(source.substr(7));
                if (file.is_relative())
                    file = context.baseDirectory / file;
                std::string bytes;
                std::error_code ec;
                if (!platform::ReadWholeFile(file, bytes, ec) || bytes.empty())
                    return std::nullopt;
                // The content type comes only from the extension, compared in lowercase, so ".JPG"
                // gives image/jpeg; any unlisted extension is labelled image/png.
                const std::wstring extension = ToAsciiLower(platform::WideFromPath(file.extension()));
                const wchar_t* type = extension == L".svg"                       ? L"image/svg+xml"
                                      : extension == L".jpg" || extension == L".jpeg" ? L"image/jpeg"
                                      : extension == L".gif"                     ? L"image/gif"
                                                                                 : L"image/png";
                // The buffer from g_base64_encode is released with g_free once it is converted.
                gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
                std::wstring url = std::wstring(L"data:") + type + L";base64," + FromUtf8(encoded);
                g_free(encoded);
                return url;
            }

            void EmitHeading(const pugi::xml_node& node)
            {
                // Specials are searched at any depth except inside tables and skipped elements.
                // The heading record is pushed even when its text is empty, unlike a paragraph,
                // and its specials follow it.
                std::vector<pugi::xml_node> specials;
                ForEachSpecialInside(node, [&](const pugi::xml_node& n) { specials.push_back(n); });
                HeadingRecord heading;
                // The level is the name's second character: "h3" gives 3. RoleOf only admits h1 to
                // h6.
                heading.level = node.name()[1] - L'0';
                if (specials.empty())
                    heading.text = RenderParagraphText(node, presenter);
                else
                {
                    const std::vector<pugi::xml_node> children(node.children().begin(), node.children().end());
                    heading.text = RenderWithoutSpecials(node, children);
                }
                records.push_back(std::move(heading));
                for (const auto& special : specials)
                    EmitSpecial(special);
            }

            // Splits a paragraph at its direct picture and formula children.
            void EmitParagraph(const pugi::xml_node& node)
            {
                // Only direct picture and formula children split the paragraph: <p>a<img>b</p>
                // gives paragraph "a", the picture, then paragraph "b". Every other child,
                // whatever its role, joins the run, and deeper specials are handled by FlushRun.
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
                // A paragraph that was never split is rendered from its own node, unless FlushRun
                // finds specials nested in it.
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
                // Only ol is numbered; ul, menu and dir get bullets whatever their type. A
                // reversed ol starts at its count of li children, so three items count 3, 2, 1. A
                // start attribute overrides this, and as_int falls back to the computed start when
                // it does not parse. A type longer than one character means decimal.
                auto startFrame = [&](const pugi::xml_node& list, int depth) {
                    const bool ordered = std::wstring_view(list.name()) == L"ol";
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
                while (!stack.empty())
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
                    // A list that is a direct child of a list, outside any li, becomes a deeper
                    // frame. Its parent resumes after it, because next has already advanced.
                    if (role == Role::List)
                    {
                        stack.push_back(startFrame(child, frame.depth + 1));
                        continue;
                    }
                    // Containers handed on here are queued in pending for WalkContainer.
                    // Whitespace text between items is Inline, and WalkContainerChild ignores it.
                    if (std::wstring_view(child.name()) != L"li")
                    {
                        // Stray content inside a list still shows.
                        if (role != Role::Skip)
                            WalkContainerChild(child);
                        continue;
                    }
                    // A hidden li is dropped without advancing the number. A value attribute
                    // resets the number for this item, and the items after it count on from there.
                    if (RoleOf(child) == Role::Skip)
                        continue;
                    if (auto value = child.attribute(L"value"))
                        frame.number = value.as_int(static_cast<int>(frame.number));
                    ListItemRecord item;
                    item.depth = frame.depth;
                    // Example: <ol type="a" start="3"> gives "c." for its first item.
                    item.marker = frame.ordered ? ListNumber(frame.number, frame.numbering) + L"." : L"\u2022";
                    frame.number += frame.step;
                    // The item's text without its nested lists and specials.
                    std::vector<pugi::xml_node> nestedLists;
                    std::vector<pugi::xml_node> specials;
                    // The item is rebuilt in a scratch li with its attributes, so that it renders
                    // like the original. Nested lists, tables, and direct pictures and formulas
                    // are left out of the copy and emitted after the item's record.
                    pugi::xml_document scratch;
                    pugi::xml_node copy = scratch.append_child(L"li");
                    for (auto attribute : child.attributes())
                        copy.append_attribute(attribute.name()) = attribute.value();
                    for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling())
                    {
                        const Role partRole = RoleOf(part);
                        // A nested list or table is a block of its own: the
                        // item's text before and after it stays on two lines.
                        if (partRole == Role::List || partRole == Role::Table)
                            copy.append_child(L"div");
                        if (partRole == Role::List)
                            nestedLists.push_back(part);
                        else if (partRole == Role::Picture || partRole == Role::Formula || partRole == Role::Table)
                            specials.push_back(part);
                        else
                        {
                            ForEachSpecialInside(part, [&](const pugi::xml_node& n) { specials.push_back(n); });
                            copy.append_copy(part);
                        }
                    }
                    // These specials were already recorded through their originals above; here
                    // only their copies are taken out of the text.
                    std::vector<pugi::xml_node> copiedSpecials;
                    ForEachSpecialInside(copy, [&](const pugi::xml_node& n) { copiedSpecials.push_back(n); });
                    for (auto& n : copiedSpecials)
                        n.parent().remove_child(n);
                    item.text = RenderParagraphText(copy, presenter);
                    records.push_back(std::move(item));
                    for (const auto& special : specials)
                    {
                        if (RoleOf(special) == Role::Table)
                            records.push_back(BuildTable(special, presenter));
                        else
                            EmitSpecial(special);
                    }
                    // Nested lists go on the stack in reverse so the first runs first.
                    Frame resumed = stack.back();
                    stack.pop_back();
                    stack.push_back(resumed);
                    // Each nested list is one level deeper than the item's list. Because the
                    // nested frames sit above this list's frame, all of them finish before the
                    // list's next item.
                    for (auto it = nestedLists.rbegin(); it != nestedLists.rend(); ++it)
                        stack.push_back(startFrame(*it, resumed.depth + 1));
                }
            }

            // One child of a container that is not part of an inline run.
            void WalkContainerChild(const pugi::xml_node& child)
            {
                // Containers are only queued, so nesting depth uses WalkContainer's stack rather
                // than recursion. Inline, Rule and Skip children produce nothing here; inline runs
                // belong to WalkContainer.
                switch (RoleOf(child))
                {
                case Role::Container: pending.push_back(child); break;
                case Role::Paragraph: EmitParagraph(child); break;
                case Role::Heading: EmitHeading(child); break;
                case Role::List: EmitList(child, 1); break;
                case Role::Table: records.push_back(BuildTable(child, presenter)); break;
                case Role::Picture: EmitPicture(child); break;
                case Role::Formula: EmitFormula(child); break;
                case Role::LineBreak: records.push_back(LineBreakRecord{}); break;
                case Role::Skip:
                case Role::Rule:
                case Role::Inline: break;
                }
            }

            // Containers are walked with an explicit stack of (container, next child).
            void WalkContainer(const pugi::xml_node& root)
            {
                // run gathers consecutive inline children. runIsWhole stays true only while no
                // block child has appeared, and it is never reset, so the final flush renders the
                // container itself only when the container has no block children. Example:
                // <div>a<p>b</p>c</div> gives paragraphs "a", "b" and "c", with "a" and "c"
                // rendered from copies.
                struct Frame
                {
                    pugi::xml_node container;
                    pugi::xml_node next;
                    std::vector<pugi::xml_node> run;
                    bool runIsWhole; // the run started at the first child
                };
                std::vector<Frame> stack;
                stack.push_back({root, root.first_child(), {}, true});
                while (!stack.empty())
                {
                    Frame& frame = stack.back();
                    if (!frame.next)
                    {
                        // At a container's end, its last inline run is flushed before the
                        // container's frame is dropped.
                        FlushRun(frame.container, frame.run, frame.runIsWhole);
                        stack.pop_back();
                        continue;
                    }
                    pugi::xml_node child = frame.next;
                    frame.next = child.next_sibling();
                    const Role role = RoleOf(child);
                    if (role == Role::Inline)
                    {
                        frame.run.push_back(child);
                        continue;
                    }
                    // Skipped children neither join the run nor break it.
                    if (role == Role::Skip)
                        continue;
                    // Flushing before the block child keeps the text that precedes it ahead of it
                    // in records.
                    FlushRun(frame.container, frame.run, false);
                    frame.runIsWhole = false;
                    WalkContainerChild(child);
                    // Lists may have queued stray containers as well.
                    if (!pending.empty())
                    {
                        // pending is moved out, then cleared so it is certainly empty again.
                        // Containers are pushed in reverse above the current frame: the first one
                        // is walked first, and all of them are walked before the rest of their
                        // parent's children, which keeps document order.
                        std::vector<pugi::xml_node> containers = std::move(pending);
                        pending.clear();
                        for (auto it = containers.rbegin(); it != containers.rend(); ++it)
                            stack.push_back({*it, it->first_child(), {}, true});
                    }
                }
            }

            const WalkContext& context;
            const ElementPresenter unstyled{nullptr};  // when the context gives no presenter
            const ElementPresenter& presenter;
            // The output, appended in document order and moved out by Run.
            std::vector<ContentRecord> records;
            // Containers queued by WalkContainerChild, including containers found as stray list
            // content. WalkContainer drains it after each block child.
            std::vector<pugi::xml_node> pending;
        };
    }

    std::vector<ContentRecord> WalkHtmlDocument(const pugi::xml_document& document, const WalkContext& context)
    {
        // A fresh Walker per call, so records and pending always start empty.
        return Walker(context).Run(document);
    }
}
