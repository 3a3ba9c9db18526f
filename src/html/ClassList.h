#pragma once
// The classes of an element, as the DOM's classList reads its class attribute.

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace HtmlToIp::detail
{
    // The names in the element's first class attribute (its name in any
    // letter case), split at HTML white space, each name once, in order;
    // none for a node that is not an element. The views point into the
    // attribute's value: they stay valid while the attribute is unchanged.
    // The usual few names are kept in place: the lookups made for every
    // element of a page allocate nothing.
    class ClassNames
    {
    public:
        explicit ClassNames(const pugi::xml_node& element);
        // The names of a class attribute's value.
        explicit ClassNames(std::wstring_view classAttribute);
        ClassNames(const ClassNames&) = delete;
        ClassNames& operator=(const ClassNames&) = delete;
        std::span<const std::wstring_view> Names() const
        {
            return overflow_.empty() ? std::span<const std::wstring_view>(few_.data(), count_)
                                     : std::span<const std::wstring_view>(overflow_);
        }

    private:
        void Add(std::wstring_view name);

        static constexpr std::size_t kFew = 16;
        std::array<std::wstring_view, kFew> few_;
        std::size_t count_ = 0;
        std::vector<std::wstring_view> overflow_; // all names, once there are more than kFew
        std::unordered_set<std::wstring_view> seen_; // the names of overflow_, once it is searched
    };

    // The same names as strings of their own.
    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element);

    bool HasClass(const pugi::xml_node& element, std::wstring_view name);
    // Whether a class attribute's value lists name.
    bool HasClass(std::wstring_view classAttribute, std::wstring_view name);

    // Whether an attribute's name is "class" in any letter case.
    bool IsClassAttributeName(const wchar_t* name);
}
