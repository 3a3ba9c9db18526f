/*
 * Copies a MyHTML parse tree into a pugixml DOM that holds wide strings. AppendNode turns one
 * MyHTML node into its pugixml counterpart and hands back the new node only for elements. The
 * copier's methods drive AppendNode; AppendChildren keeps an explicit stack of sibling cursors, so
 * deep nesting uses heap memory instead of call stack. One Buffers value, owned by the copier, is
 * shared by all calls: a cache of converted element names plus wide scratch buffers that only
 * grow, so a copy made in pieces reuses them. A failed pugixml allocation becomes
 * Error::OutOfMemory and stops the copy, leaving in place what was already appended.
 */
#include "html/ModestTreeConverter.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "html/ModestParser.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // Converts a tag's name once per tag id and namespace, caches it in state.elementNames,
        // and hands later nodes with that tag a reference to the cached string. The reference
        // stays valid only until a larger index resizes the vector, so the caller must use it at
        // once.
        const std::wstring& ElementName(myhtml_tree_node_t* node, ModestTreeCopier::Buffers& state)
        {
            const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
            const bool svg = myhtml_node_namespace(node) == MyHTML_NAMESPACE_SVG;
            // Tag ids count up from the known tags; a document's own tags get the next ones.
            const std::size_t index = (static_cast<std::size_t>(tag) << 1) | (svg ? 1 : 0);
            // Even slots hold non-SVG names and odd slots SVG names: tag id 5 maps to slot 10, or
            // to slot 11 for an SVG element. The vector grows to cover the slot.
            if (index >= state.elementNames.size())
                state.elementNames.resize(index + 1);
            std::wstring& name = state.elementNames[index];
            // An empty slot means the name is not converted yet; a name that converts to empty is
            // looked up again each time.
            if (name.empty())
            {
                std::size_t length = 0;
                // A null name from the tag table gives an empty element name.
                const char* utf8 = myhtml_tag_name_by_id(node->tree, tag, &length);
                name = FromUtf8(utf8 != nullptr ? std::string_view(utf8, length) : std::string_view());
                // The tag table holds SVG's case-adjusted names (foreignObject);
                // elsewhere names are lower case.
                if (!svg)
                    name = ToAsciiLower(name);
            }
            return name;
        }

        // The wide text of utf8 in buffer, ended by a NUL (pugixml's names
        // are C strings). buffer only grows: it serves every node of a copy.
        std::wstring_view Widen(std::string_view utf8, std::vector<wchar_t>& buffer, std::size_t room = 0)
        {
            // Sized for as many wide characters as there are UTF-8 bytes, plus room and the NUL,
            // doubling when that is larger. An empty buffer given 10 bytes with room 6 becomes 17
            // long.
            if (buffer.size() < utf8.size() + room + 1)
                buffer.resize(std::max(utf8.size() + room + 1, 2 * buffer.size()));
            wchar_t* end = DecodeUtf8To(utf8, buffer.data());
            *end = L'\0';
            // The view lasts until the next Widen on the same buffer overwrites or moves it.
            return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
        }

        std::wstring_view ReadAttributeName(myhtml_tree_attr_t* attribute, std::vector<wchar_t>& buffer)
        {
            std::size_t length = 0;
            const char* key = myhtml_attribute_key(attribute, &length);
            constexpr std::size_t kLongestPrefix = 6; // "xmlns:"
            const std::wstring_view name =
                Widen(key != nullptr ? std::string_view(key, length) : std::string_view(), buffer, kLongestPrefix);
            std::wstring_view prefix;
            switch (myhtml_attribute_namespace(attribute))
            {
            case MyHTML_NAMESPACE_XLINK: prefix = L"xlink:"; break;
            case MyHTML_NAMESPACE_XML: prefix = L"xml:"; break;
            // In the XMLNS namespace the bare attribute xmlns stays unprefixed; any other name
            // becomes xmlns:name.
            case MyHTML_NAMESPACE_XMLNS: prefix = name == L"xmlns" ? L"" : L"xmlns:"; break;
            default: break;
            }
            // A name that already holds a colon is kept as it is, so it never gets a second
            // prefix.
            if (prefix.empty() || name.find(L':') != std::wstring_view::npos)
                return name;
            // Room was left for the prefix and the NUL.
            std::wmemmove(buffer.data() + prefix.size(), buffer.data(), name.size() + 1);
            // With the name and its NUL shifted right, the prefix fills the gap: href in the XLink
            // namespace becomes xlink:href.
            std::wmemcpy(buffer.data(), prefix.data(), prefix.size());
            return {buffer.data(), prefix.size() + name.size()};
        }

        // Sets a node's or attribute's value from UTF-8, through the reused buffer.
        template <typename Target>
        bool SetValue(Target target, std::string_view utf8, std::vector<wchar_t>& buffer)
        {
            const std::wstring_view value = Widen(utf8, buffer);
            return target.set_value(value.data(), value.size());
        }

        std::string_view AttributeValue(myhtml_tree_attr_t* attribute)
        {
            std::size_t length = 0;
            const char* value = myhtml_attribute_value(attribute, &length);
            // A null value pointer gives an empty value.
            return value != nullptr ? std::string_view(value, length) : std::string_view();
        }

        // Up to this many attributes, a duplicate is found among those already
        // copied; beyond it, through a set, so that time stays linear.
        constexpr std::size_t kFewAttributes = 16;

        Result<void> AppendAttributes(myhtml_tree_node_t* node, pugi::xml_node created, ModestTreeCopier::Buffers& state)
        {
            // MyHTML keeps duplicate attributes; as in HTML5, the first wins.
            std::size_t count = 0;
            // seen may still hold the previous element's names, so it is cleared here. It is
            // refilled only if this element has more than kFewAttributes attributes.
            state.seen.clear();
            for (myhtml_tree_attr_t* attribute = myhtml_node_attribute_first(node); attribute != nullptr;
                 attribute = myhtml_attribute_next(attribute), ++count)
            {
                const std::wstring_view name = ReadAttributeName(attribute, state.attributeName);
                if (count < kFewAttributes)
                {
                    // For the first 16 attributes, a lookup by name among those already appended
                    // finds a duplicate.
                    if (created.attribute(name.data()))
                        continue;
                }
                else
                {
                    // At the first attribute past the limit, the set is seeded with every name
                    // copied so far; after that, each name is added as it is checked. A 20th
                    // attribute repeating the 3rd is rejected by emplace.
                    if (state.seen.empty())
                        for (const pugi::xml_attribute& copied : created.attributes())
                            state.seen.insert(copied.name());
                    if (!state.seen.emplace(name).second)
                        continue;
                }
                // append_attribute yields a null attribute on failure, and its set_value then
                // returns false.
                if (!SetValue(created.append_attribute(name.data()), AttributeValue(attribute), state.text))
                    return Error::OutOfMemory();
            }
            return Success();
        }

        // pugixml reports a failed allocation by a null node or a false set_value.
        Result<void> AppendDoctype(myhtml_tree_node_t* node, pugi::xml_node target)
        {
            const DoctypeFields doctype = ReadDoctype(node);
            // Builds the text after <!DOCTYPE: the name, then PUBLIC with the public id and an
            // optional system id, or SYSTEM with the system id alone; a name with neither id stays
            // bare. Name html with system id s.dtd gives html SYSTEM "s.dtd".
            std::wstring value = FromUtf8(doctype.name);
            if (!doctype.publicId.empty())
            {
                value += L" PUBLIC \"" + FromUtf8(doctype.publicId) + L"\"";
                if (!doctype.systemId.empty())
                    value += L" \"" + FromUtf8(doctype.systemId) + L"\"";
            }
            else if (!doctype.systemId.empty())
            {
                value += L" SYSTEM \"" + FromUtf8(doctype.systemId) + L"\"";
            }
            // One check covers both a null appended node and a failed set_value on it.
            if (!target.append_child(pugi::node_doctype).set_value(value.c_str()))
                return Error::OutOfMemory();
            return Success();
        }

        // Appends one node; for an element, returns the new element so its
        // children can follow.
        Result<pugi::xml_node> AppendNode(myhtml_tree_node_t* node, pugi::xml_node target, ModestTreeCopier::Buffers& state)
        {
            // Non-element kinds are copied or skipped here and return a null node, which tells
            // callers there are no children to follow.
            switch (myhtml_node_tag_id(node))
            {
            case MyHTML_TAG__TEXT:
                if (!SetValue(target.append_child(pugi::node_pcdata), NodeText(node), state.text))
                    return Error::OutOfMemory();
                return pugi::xml_node();
            case MyHTML_TAG__COMMENT:
                // Placeholders for dropped tags produce nothing and still succeed.
                if (!IsDroppedTagPlaceholder(node) &&
                    !SetValue(target.append_child(pugi::node_comment), NodeText(node), state.text))
                    return Error::OutOfMemory();
                return pugi::xml_node();
            case MyHTML_TAG__DOCTYPE:
                if (Result<void> appended = AppendDoctype(node, target); !appended)
                    return std::move(appended).error();
                return pugi::xml_node();
            // Undefined and end-of-file markers have no DOM counterpart and are skipped.
            case MyHTML_TAG__UNDEF:
            case MyHTML_TAG__END_OF_FILE:
                return pugi::xml_node();
            default:
                break;
            }
            // Every other tag id, a document's own tags included, becomes an element named through
            // the cache.
            pugi::xml_node created = target.append_child(ElementName(node, state).c_str());
            if (!created)
                return Error::OutOfMemory();
            if (Result<void> copied = AppendAttributes(node, created, state); !copied)
                return std::move(copied).error();
            return created;
        }
    }

    Result<void> ModestTreeCopier::AppendChildren(myhtml_tree_node_t* parent, pugi::xml_node target)
    {
        // Each Frame is a cursor over one sibling list: next is the sibling still to copy and
        // target is the pugixml parent that receives it. The top frame is worked first, so an
        // element's children are copied before its next sibling, which keeps document order.
        struct Frame
        {
            myhtml_tree_node_t* next;
            pugi::xml_node target;
        };
        std::vector<Frame> stack;
        if (myhtml_tree_node_t* first = myhtml_node_child(parent))
            stack.push_back({first, target});
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            // A finished sibling list is dropped, which resumes the parent's list.
            if (frame.next == nullptr)
            {
                stack.pop_back();
                continue;
            }
            myhtml_tree_node_t* child = frame.next;
            // The cursor moves on before the copy, so when the child's own frame is later popped,
            // this frame continues at the child's sibling.
            frame.next = myhtml_node_next(child);
            Result<pugi::xml_node> appended = AppendNode(child, frame.target, buffers_);
            // An error returns at once; the nodes already appended stay in target.
            if (!appended)
                return std::move(appended).error();
            if (const pugi::xml_node created = *appended)
                if (myhtml_tree_node_t* grandChild = myhtml_node_child(child))
                    stack.push_back({grandChild, created}); // invalidates frame; the loop re-reads back()
        }
        return Success();
    }

    Result<void> ModestTreeCopier::AppendSubtree(myhtml_tree_node_t* node, pugi::xml_node target)
    {
        // Only an element gives a non-null result, so text, comments and doctypes end here without
        // children.
        Result<pugi::xml_node> appended = AppendNode(node, target, buffers_);
        if (!appended)
            return std::move(appended).error();
        if (*appended)
            return AppendChildren(node, *appended);
        return Success();
    }

    Result<pugi::xml_node> ModestTreeCopier::AppendElement(myhtml_tree_node_t* element, pugi::xml_node target)
    {
        // The result is a null node when element is not an element node.
        return AppendNode(element, target, buffers_);
    }

    Result<void> ModestTreeCopier::CopyAttributes(myhtml_tree_node_t* element, pugi::xml_node target)
    {
        // Existing attributes are removed first, so the duplicate check in AppendAttributes sees
        // only element's own names and the first of each still wins.
        if (!target.remove_attributes())
            return Error::OutOfMemory();
        return AppendAttributes(element, target, buffers_);
    }

    Result<void> AppendModestChildren(myhtml_tree_node_t* parent, pugi::xml_node target)
    {
        // A temporary copier, so its name cache and buffers last only for this call.
        return ModestTreeCopier().AppendChildren(parent, target);
    }
}
