/*
 * Writes a pugixml subtree back out as HTML text into one wide string. Serializer::Enter writes
 * what precedes a node's children and tells WalkDescendants whether to descend; Leave writes an
 * element's end tag once the walk is past its children; Run wraps that walk with the root's own
 * tags when asked. Escaping goes through AppendEscaped, which copies the stretches needing no
 * entity whole and substitutes entities from EntityFor, with the double quote escaped only in
 * attribute values. TraitsOf decides which elements are void, which hold raw text and which drop a
 * leading newline.
 */
#include "html/HtmlSerializer.h"

#include "html/ElementKinds.h"
#include "html/TreeWalk.h"

namespace HtmlToIp::detail
{
    namespace
    {
        // The entity that stands for c in text, or in an attribute's value;
        // null where c stands for itself.
        template <bool kInAttribute>
        const wchar_t* EntityFor(wchar_t c)
        {
            // The no-break space is written as &nbsp; in both text and attributes; the double
            // quote only needs an entity inside an attribute value, which is always written
            // between double quotes.
            switch (c)
            {
            case L'&': return L"&amp;";
            case L'<': return L"&lt;";
            case L'>': return L"&gt;";
            case L'\u00A0': return L"&nbsp;";
            case L'"': return kInAttribute ? L"&quot;" : nullptr;
            default: return nullptr;
            }
        }

        // Runs between characters that need an entity go out whole.
        template <bool kInAttribute>
        void AppendEscaped(std::wstring& out, std::wstring_view text)
        {
            // run marks where the pending unescaped stretch begins. Example: "a<b" appends "a",
            // then "&lt;" with run set to 2, and the loop's tail appends "b".
            std::size_t run = 0;
            for (std::size_t at = 0; at < text.size(); ++at)
                if (const wchar_t* entity = EntityFor<kInAttribute>(text[at]))
                {
                    out.append(text.substr(run, at - run));
                    out += entity;
                    run = at + 1;
                }
            // The tail after the last entity, or the whole text when no character needed one.
            out.append(text.substr(run));
        }

        void AppendEscapedText(std::wstring& out, std::wstring_view text) { AppendEscaped<false>(out, text); }
        void AppendEscapedAttribute(std::wstring& out, std::wstring_view value) { AppendEscaped<true>(out, value); }

        class Serializer
        {
        public:
            explicit Serializer(std::wstring& out) : out_(out) {}

            // Emits what comes before a node's children; true when the node is
            // an element whose children and end tag follow.
            bool Enter(const pugi::xml_node& node)
            {
                switch (node.type())
                {
                case pugi::node_element:
                {
                    const std::wstring_view name = node.name();
                    out_ += L'<';
                    out_ += name;
                    for (const pugi::xml_attribute& attribute : node.attributes())
                    {
                        // Every attribute is written with a double-quoted, escaped value, so an
                        // empty value gives name="".
                        out_ += L' ';
                        out_ += attribute.name();
                        out_ += L"=\"";
                        AppendEscapedAttribute(out_, attribute.value());
                        out_ += L'"';
                    }
                    out_ += L'>';
                    const ElementTraits traits = TraitsOf(name);
                    // Returning false means the walk does not descend and Leave is never called,
                    // so a void element gets no end tag and any children it holds in the DOM are
                    // not written.
                    if (traits.isVoid)
                        return false;
                    if (traits.dropsLeadingNewline)
                    {
                        // An HTML parser drops one newline right after such a start tag, so when
                        // the content itself begins with a newline an extra one is written; for
                        // example <pre> holding "\nx" gives "<pre>\n\nx", which parses back to
                        // "\nx".
                        const pugi::xml_node first = node.first_child();
                        if ((first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) &&
                            first.value()[0] == L'\n')
                            out_ += L'\n';
                    }
                    return true;
                }
                case pugi::node_pcdata:
                case pugi::node_cdata:
                {
                    const pugi::xml_node parent = node.parent();
                    // Text inside a raw-text element is read by the parser without entities, so it
                    // goes out verbatim; escaping it would turn "<" into a literal "&lt;" on
                    // reparse. Text whose parent is the document itself is escaped.
                    if (parent.type() == pugi::node_element && TraitsOf(parent.name()).isRawText)
                        out_ += node.value();
                    else
                        AppendEscapedText(out_, node.value());
                    return false;
                }
                case pugi::node_comment:
                    out_ += L"<!--";
                    out_ += node.value();
                    out_ += L"-->";
                    return false;
                case pugi::node_pi:
                    out_ += L"<?";
                    out_ += node.name();
                    // An empty value gives "<?name>", with no trailing space.
                    if (*node.value() != 0)
                    {
                        out_ += L' ';
                        out_ += node.value();
                    }
                    out_ += L'>';
                    return false;
                case pugi::node_doctype:
                    out_ += L"<!DOCTYPE ";
                    out_ += node.value();
                    out_ += L'>';
                    return false;
                default: // the XML declaration has no HTML form
                    return false;
                }
            }

            void Leave(const pugi::xml_node& element)
            {
                out_ += L"</";
                out_ += element.name();
                out_ += L'>';
            }

            // Serializes root's children (and root itself when includeRoot).
            void Run(const pugi::xml_node& root, bool includeRoot)
            {
                // A document node has no tag of its own, so for it includeRoot changes nothing and
                // only its children go out.
                if (includeRoot && root.type() != pugi::node_document)
                {
                    // A root that Enter does not open (a void element, text, a comment) is written
                    // alone and its children are not walked.
                    if (!Enter(root))
                        return;
                }
                WalkDescendants(
                    root, [this](const pugi::xml_node& node) { return Enter(node); },
                    [this](const pugi::xml_node& node) { Leave(node); });
                // Only an element gets an end tag; a document root opened nothing to close.
                if (includeRoot && root.type() == pugi::node_element)
                    Leave(root);
            }

        private:
            std::wstring& out_;
        };
    }

    std::wstring SerializeInnerHtml(const pugi::xml_node& node)
    {
        std::wstring out;
        // A null node yields the empty string without walking anything.
        if (!node)
            return out;
        Serializer(out).Run(node, false);
        return out;
    }

    std::wstring SerializeOuterHtml(const pugi::xml_node& node)
    {
        std::wstring out;
        if (!node)
            return out;
        Serializer(out).Run(node, true);
        return out;
    }
}
