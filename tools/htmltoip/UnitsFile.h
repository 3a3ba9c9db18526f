#pragma once
// The text format of unit-mapping files (UTF-8), one mapping per line:
//
//   # comment
//   TL_F   kN    0.001  2
//   KEY    UNIT  FACTOR DECIMALS
//
// Fields are separated by blanks; blank lines and lines starting with '#'
// are ignored. A later line for the same key replaces an earlier one.

#include <HtmlToIp/Types.h>

#include <istream>
#include <string>

namespace htmltoip_tool
{
    // False with error describing the first bad line.
    bool ReadUnitsFile(std::istream& in, HtmlToIp::UnitMappings& mappings, std::string& error);
}
