#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace utb
{
    // '*' matches any run of characters, '?' any one character.
    bool GlobMatch(std::string_view pattern, std::string_view text);

    // A filter in the manner of common test runners: patterns joined by ':';
    // those with a leading '-' exclude. A test is selected when it matches a
    // positive pattern (or there is none) and no negative one. A pattern may
    // match the id or the name.
    class TestFilter
    {
    public:
        TestFilter() = default;
        explicit TestFilter(const std::string& patterns);
        bool selects(const std::string& id, const std::string& name) const;

    private:
        std::vector<std::string> include;
        std::vector<std::string> exclude;
    };
}
