/*
 * Glob matching, and the include/exclude filter built on it that picks test cases by id or name.
 * TestFilter splits its ':'-joined pattern string once when it is built. selects then tries each
 * pattern against both the id and the name through GlobMatch.
 */
#include "Glob.h"

namespace utb
{
    // On a mismatch after a '*', the match restarts just past that star with the star taking one
    // more text character. Only the latest star is remembered. For "a*c" against "abbc", the star
    // first takes nothing, then "b", then "bb", and "c" then matches. Trailing stars match the
    // empty rest, and an empty pattern matches only empty text.
    bool GlobMatch(std::string_view pattern, std::string_view text)
    {
        // Iterative matcher with one backtrack point: linear in practice,
        // never exponential.
        std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
        while (t < text.size())
        {
            if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t]))
            {
                ++p;
                ++t;
            }
            else if (p < pattern.size() && pattern[p] == '*')
            {
                starP = p++;
                starT = t;
            }
            else if (starP != std::string_view::npos)
            {
                p = starP + 1;
                t = ++starT;
            }
            else
            {
                return false;
            }
        }
        while (p < pattern.size() && pattern[p] == '*')
            ++p;
        return p == pattern.size();
    }

    TestFilter::TestFilter(const std::string& patterns)
    {
        std::size_t start = 0;
        // The <= check makes the text after the last ':' count as a part too. Empty parts and a
        // lone '-' are dropped, so "a::-b:-" gives include "a" and exclude "b".
        while (start <= patterns.size())
        {
            std::size_t end = patterns.find(':', start);
            if (end == std::string::npos)
                end = patterns.size();
            std::string part = patterns.substr(start, end - start);
            if (!part.empty())
            {
                if (part[0] == '-')
                {
                    if (part.size() > 1)
                        exclude.push_back(part.substr(1));
                }
                else
                {
                    include.push_back(part);
                }
            }
            start = end + 1;
        }
    }

    bool TestFilter::selects(const std::string& id, const std::string& name) const
    {
        auto matchesAny = [&](const std::vector<std::string>& patterns) {
            for (const auto& p : patterns)
                if (GlobMatch(p, id) || GlobMatch(p, name))
                    return true;
            return false;
        };
        // An empty include list selects everything. An exclude match overrides an include match,
        // so a test matching both is not selected.
        if (!include.empty() && !matchesAny(include))
            return false;
        return !matchesAny(exclude);
    }
}
