#pragma once
// The library's fixed table from quantity names ("FORCE", "MOMENT", ...) to
// the unit-category key that unit mappings use and the factor to SI units.

#include <HtmlToIp/Types.h>

namespace HtmlToIp::detail
{
    const ConversionMap& BuiltInConversionMap();
}
