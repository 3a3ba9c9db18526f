#include "html/ClassList.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <unordered_set>

namespace HtmlToIp::detail
{
    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element)
    {
        std::vector<std::wstring> classes;
        if (element.type() != pugi::node_element)
            return classes;
        for (const pugi::xml_attribute& attribute : element.attributes())
        {
            if (!EqualsAsciiNoCase(attribute.name(), L"class"))
                continue;
            const std::wstring_view value = attribute.value();
            std::unordered_set<std::wstring_view> seen;
            std::size_t pos = 0;
            while (pos < value.size())
            {
                while (pos < value.size() && IsHtmlWhitespace(value[pos]))
                    ++pos;
                const std::size_t begin = pos;
                while (pos < value.size() && !IsHtmlWhitespace(value[pos]))
                    ++pos;
                const std::wstring_view name = value.substr(begin, pos - begin);
                // A name listed twice is one class, as in the DOM's classList.
                if (!name.empty() && seen.insert(name).second)
                    classes.emplace_back(name);
            }
            break; // only the first class attribute counts
        }
        return classes;
    }

    bool HasClass(const pugi::xml_node& element, std::wstring_view name)
    {
        const std::vector<std::wstring> classes = ClassesOf(element);
        return std::find(classes.begin(), classes.end(), name) != classes.end();
    }
}
