#include "html/ClassList.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <unordered_set>

namespace HtmlToIp::detail
{
    using namespace std::string_view_literals;

    namespace
    {
        // The value of the element's first class attribute; empty when it has none.
        std::wstring_view ClassAttribute(const pugi::xml_node& element)
        {
            if (element.type() != pugi::node_element)
                return {};
            for (const pugi::xml_attribute& attribute : element.attributes())
            {
                const wchar_t* name = attribute.name();
                if ((name[0] == L'c' || name[0] == L'C') && EqualsAsciiNoCase(name, L"class"sv))
                    return attribute.value();
            }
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

        void CollectClassNames(const pugi::xml_node& element, std::pmr::vector<std::wstring_view>& names)
        {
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
        }
    }

    ClassNames::ClassNames(const pugi::xml_node& element)
    {
        CollectClassNames(element, names_);
    }

    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element)
    {
        const ClassNames classes(element);
        return {classes.Names().begin(), classes.Names().end()};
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
