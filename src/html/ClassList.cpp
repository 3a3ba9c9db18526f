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
            for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
                 attribute = attribute.next_attribute())
                if (IsClassAttributeName(attribute.name()))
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
    }

    bool IsClassAttributeName(const wchar_t* name)
    {
        constexpr std::wstring_view kClass = L"class";
        for (std::size_t i = 0; i < kClass.size(); ++i)
            if (name[i] == 0 || (name[i] | 0x20) != kClass[i])
                return false;
        return name[kClass.size()] == 0;
    }

    void ClassNames::Add(std::wstring_view name)
    {
        // A name listed twice is one class, as in the DOM's classList. Short
        // lists are searched in place; a long one, through a set, so that a
        // hostile list costs linear time.
        if (overflow_.empty())
        {
            if (std::find(few_.begin(), few_.begin() + static_cast<std::ptrdiff_t>(count_), name) !=
                few_.begin() + static_cast<std::ptrdiff_t>(count_))
                return;
            if (count_ < kFew)
            {
                few_[count_++] = name;
                return;
            }
            overflow_.assign(few_.begin(), few_.end());
        }
        if (seen_.empty())
            seen_.insert(overflow_.begin(), overflow_.end());
        if (seen_.insert(name).second)
            overflow_.push_back(name);
    }

    ClassNames::ClassNames(const pugi::xml_node& element) : ClassNames(ClassAttribute(element)) {}

    ClassNames::ClassNames(std::wstring_view classAttribute)
    {
        ForEachClassName(classAttribute, [&](std::wstring_view name) {
            Add(name);
            return true;
        });
    }

    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element)
    {
        const ClassNames classes(element);
        return {classes.Names().begin(), classes.Names().end()};
    }

    bool HasClass(const pugi::xml_node& element, std::wstring_view name)
    {
        return HasClass(ClassAttribute(element), name);
    }

    bool HasClass(std::wstring_view classAttribute, std::wstring_view name)
    {
        if (name.empty() || classAttribute.find(name) == std::wstring_view::npos)
            return false; // the usual answer, without splitting the list
        bool found = false;
        ForEachClassName(classAttribute, [&](std::wstring_view candidate) {
            found = candidate == name;
            return !found;
        });
        return found;
    }
}
