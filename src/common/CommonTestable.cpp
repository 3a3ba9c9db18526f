/*
 * Exposes internal HTML helpers through functions that let no exception escape; on failure each
 * returns an empty result. GetClasses reads an element's class list, the HTML getters wrap the
 * serializer, and GetConversionMap passes the built-in table through.
 */
#include <HtmlToIp/CommonTestable.h>

#include "common/AsciiText.h"
#include "common/ConversionMap.h"
#include "html/HtmlSerializer.h"

#include <cwchar>
#include <string_view>
#include <unordered_set>

namespace HtmlToIp::CommonTestable
{
    namespace
    {
        // The white space that separates tokens in HTML attributes.
        bool IsClassAttribute(const wchar_t* name)
        {
            // The attribute name is matched ignoring ASCII case, so "CLASS" counts.
            return detail::EqualsAsciiNoCase(name, L"class");
        }
    }

    std::vector<std::wstring> GetClasses(const pugi::xml_node& node)
    {
        std::vector<std::wstring> classes;
        try
        {
            // Text, comment and other non-element nodes have no classes.
            if (node.type() != pugi::node_element)
                return classes;
            for (const pugi::xml_attribute& attribute : node.attributes())
            {
                if (!IsClassAttribute(attribute.name()))
                    continue;
                const std::wstring_view value = attribute.value();
                std::unordered_set<std::wstring_view> seen;
                std::size_t pos = 0;
                // Splits the value on white space; "a b  a" gives "a" and "b", in first-seen
                // order.
                while (pos < value.size())
                {
                    while (pos < value.size() && detail::IsAsciiWhitespace(value[pos]))
                        ++pos;
                    const std::size_t begin = pos;
                    while (pos < value.size() && !detail::IsAsciiWhitespace(value[pos]))
                        ++pos;
                    // This is reached only after trailing white space, when the loop is about to
                    // end.
                    if (pos == begin)
                        continue;
                    // A name listed twice is one class, as in the DOM's classList.
                    const std::wstring_view name = value.substr(begin, pos - begin);
                    if (seen.insert(name).second)
                        classes.emplace_back(name);
                }
                break; // only the first class attribute counts
            }
        }
        catch (...)
        {
            // Any exception yields an empty list rather than a partial one.
            classes.clear();
        }
        return classes;
    }

    std::wstring GetInnerHtml(const pugi::xml_node& node)
    {
        try
        {
            return detail::SerializeInnerHtml(node);
        }
        catch (...)
        {
            // An empty string therefore means either no content or a failed serialization.
            return {};
        }
    }

    std::wstring GetOuterHtml(const pugi::xml_node& node)
    {
        try
        {
            return detail::SerializeOuterHtml(node);
        }
        catch (...)
        {
            return {};
        }
    }

    const ConversionMap& GetConversionMap()
    {
        // The built-in table is returned by reference, without copying it.
        return detail::BuiltInConversionMap();
    }
}
