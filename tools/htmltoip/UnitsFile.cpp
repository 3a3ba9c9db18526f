/*
 * Parses unit-mapping text line by line into the converter's mapping table, stopping at the first
 * line that lacks exactly four fields whose third is a number and fourth a non-negative integer.
 */
#include "UnitsFile.h"

#include <pugixml.hpp>

#include <charconv>
#include <sstream>

namespace htmltoip_tool
{
    bool ReadUnitsFile(std::istream& in, HtmlToIp::UnitMappings& mappings, std::string& error)
    {
        std::string line;
        // number counts every line read, comment and blank lines too, so the error names the line
        // as it stands in the file.
        for (int number = 1; std::getline(in, line); ++number)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::istringstream fields(line);
            std::string key, unit, factorText, decimalsText, extra;
            // A line of only blanks yields no key and is skipped like a comment.
            if (!(fields >> key) || key[0] == '#')
                continue;
            double factor = 0;
            int decimals = 0;
            // Each number must be consumed to its last character, so "2x" or "0.5kN" is rejected,
            // and so is any fifth field.
            const bool ok = static_cast<bool>(fields >> unit >> factorText >> decimalsText) && !(fields >> extra) &&
                            std::from_chars(factorText.data(), factorText.data() + factorText.size(), factor).ptr ==
                                factorText.data() + factorText.size() &&
                            std::from_chars(decimalsText.data(), decimalsText.data() + decimalsText.size(), decimals)
                                    .ptr == decimalsText.data() + decimalsText.size() &&
                            decimals >= 0;
            if (!ok)
            {
                error = "line " + std::to_string(number) + ": expected KEY UNIT FACTOR DECIMALS";
                return false;
            }
            HtmlToIp::UnitDisplayInfo info;
            info.unit = pugi::as_wide(unit);
            info.factor = factor;
            info.decimals = decimals;
            mappings[pugi::as_wide(key)] = info;
        }
        return true;
    }
}
