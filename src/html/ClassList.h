#pragma once
// The classes of an element, as the DOM's classList reads its class attribute.

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    // The names in the element's first class attribute (its name in any
    // letter case), split at HTML white space, each name once, in order;
    // none for a node that is not an element. The views point into the
    // attribute's value: they stay valid while the attribute is unchanged.
    // The list's memory comes from a buffer of its own: the lookups made for
    // every element of a page allocate nothing for the usual few classes.
    class ClassNames
    {
    public:
        explicit ClassNames(const pugi::xml_node& element);
        ClassNames(const ClassNames&) = delete;
        ClassNames& operator=(const ClassNames&) = delete;
        const std::pmr::vector<std::wstring_view>& Names() const { return names_; }

    private:
        std::array<std::byte, 16 * sizeof(std::wstring_view)> buffer_;
        std::pmr::monotonic_buffer_resource memory_{buffer_.data(), buffer_.size()};
        std::pmr::vector<std::wstring_view> names_{&memory_};
    };

    // The same names as strings of their own.
    std::vector<std::wstring> ClassesOf(const pugi::xml_node& element);

    bool HasClass(const pugi::xml_node& element, std::wstring_view name);
}
