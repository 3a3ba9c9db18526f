#pragma once
// Unit-mapping tables handed to the converter and to the picture parser.

#include <HtmlToIp/Types.h>

#include <cstdint>
#include <map>
#include <string>

using UnitMappingTable = std::map<std::wstring, HtmlToIp::UnitDisplayInfo>;

// Sets the entry for key, replacing an earlier one: the value and the key are
// built first, then assigned to the map's element for the key.
void SetUnitMapping(UnitMappingTable& table, const wchar_t* key, const wchar_t* unit, double factor,
                    std::int32_t decimals);

// Every unit category with its display unit, factor and decimals: 30 entries.
UnitMappingTable AllUnitCategoriesTable();
