#include "html/ClassList.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <unordered_set>

namespace HtmlToIp::detail
{
    namespace
    {
        // The value of the element's first class attribute; empty when it has none.
        std::wstring_view ClassAttribute(const pugi::xml_node& element)
        {
            if (element.type() != pugi::node_element)
                return {};
            for (const pugi::xml_attribute& attribute : element.attributes())
                if (EqualsAsciiNoCase(attribute.name(), L"class"))
                    return attribute.value();
            return {};
        }

        // Calls visit with each name of a class attribute's value, in order,
        // duplicates included; stops when visit returns false.
        template <typename Visit>
        void ForEachClassName(std::wstring_view value, Visit visit)
        {
            std::size_t pos = 0;
            while (pos < value.size())
            {
                while (pos < value.size() && IsHtmlWhitespace(value[pos]))
                    ++pos;
                const std::size_t begin = pos;
                while (pos < value.size() && !IsHtmlWhitespace(value[pos]))
                    ++pos;
                if (pos > begin && !visit(value.substr(begin, pos - begin)))
                    return;
            }
        }

        // Lists this short are searched for duplicates in place; longer ones
        // through a set, so that a hostile list costs linear time.
        constexpr std::size_t kShortClassList = 16;
    }

    std::vector<std::wstring_view> ClassNamesOf(const pugi::xml_node& element)
    {
        std::vector<std::wstring_view> names;
        std::unordered_set<std::wstring_view> seen;
        ForEachClassName(ClassAttribute(element), [&](std::wstring_view name) {
            // A name listed twice is one class, as in the DOM's classList.
            if (names.size() < kShortClassList)
            {
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
                return true;
            }
            if (seen.empty())
                seen.insert(names.begin(), names.end());
            if (seen.insert(name).second)
                names.push_back(name);
            return true;
        });
        return names;
    }

    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element)
    {
        const std::vector<std::wstring_view> names = ClassNamesOf(element);
        return {names.begin(), names.end()};
    }

    bool HasClass(const pugi::xml_node& element, std::wstring_view name)
    {
        bool found = false;
        ForEachClassName(ClassAttribute(element), [&](std::wstring_view candidate) {
            found = candidate == name;
            return !found;
        });
        return found;
    }
}
