/*
 * Builds the unit-mapping table used by the tests: SetUnitMapping fills one UnitDisplayInfo with
 * unit, factor and decimals and assigns it under its key, and AllUnitCategoriesTable calls it once
 * for each category. All 30 keys are distinct, so no call overwrites another and the returned
 * table holds one entry per call.
 */
#include "UnitMappingTables.h"

void SetUnitMapping(UnitMappingTable& table, const wchar_t* key, const wchar_t* unit, double factor,
                    std::int32_t decimals)
{
    HtmlToIp::UnitDisplayInfo info;
    info.unit = unit;
    info.factor = factor;
    info.decimals = decimals;
    // The key must be a non-null, terminated string, since it is copied into a std::wstring before
    // the lookup.
    const std::wstring keyText(key);
    // The subscript operator creates the entry if absent; if present, the later assignment wins.
    table[keyText] = info;
}

UnitMappingTable AllUnitCategoriesTable()
{
    UnitMappingTable table;
    SetUnitMapping(table, L"TD_A", L"deg", 1.0, 2);
    SetUnitMapping(table, L"TG_A", L"rad", 1.0, 4);
    SetUnitMapping(table, L"TG_L", L"m", 1.0, 3);
    SetUnitMapping(table, L"T_L", L"m", 1.0, 3);
    // TP_L and TC_CRACK_L share unit and factor but differ in decimals (1 and 2), so categories
    // with the same unit still need rows of their own.
    SetUnitMapping(table, L"TP_L", L"mm", 1000.0, 1);
    SetUnitMapping(table, L"TP_LL", L"mm2", 1e6, 0);
    SetUnitMapping(table, L"TP_LLL", L"mm3", 1e9, 0);
    SetUnitMapping(table, L"TP_LLLL", L"mm4", 1e12, 0);
    SetUnitMapping(table, L"TP_SECTION_FACTOR_1__L", L"1/m", 1.0, 3);
    SetUnitMapping(table, L"T_RF_RESLL", L"m2", 1.0, 4);
    SetUnitMapping(table, L"T_RF_RESLLLL", L"m4", 1.0, 4);
    SetUnitMapping(table, L"T_DL_GL", L"m/m", 1.0, 3);
    SetUnitMapping(table, L"TL_F_L", L"kN/m", 0.001, 2);
    SetUnitMapping(table, L"TC_RFAREA__M", L"cm2/m", 10000.0, 2);
    SetUnitMapping(table, L"TC_RFAREA", L"cm2", 10000.0, 2);
    SetUnitMapping(table, L"TL_F", L"kN", 0.001, 2);
    SetUnitMapping(table, L"TL_FL", L"kNm", 0.001, 2);
    // T_F_LL and TC_F_LL carry identical values under separate keys.
    SetUnitMapping(table, L"T_F_LL", L"MPa", 1e-6, 1);
    SetUnitMapping(table, L"TC_F_LL", L"MPa", 1e-6, 1);
    SetUnitMapping(table, L"T_TEMP", L"degC", 1.0, 1);
    SetUnitMapping(table, L"T_G", L"kg", 1.0, 3);
    SetUnitMapping(table, L"T_W_LLL", L"kN/m3", 0.001, 2);
    SetUnitMapping(table, L"T_DA_GL", L"rad/m", 1.0, 4);
    SetUnitMapping(table, L"T_M__S2", L"m/s2", 1.0, 3);
    SetUnitMapping(table, L"TS_F_LL", L"N/m2", 1.0, 0);
    SetUnitMapping(table, L"T_STAGE_TIME", L"day", 86400.0, 1);
    SetUnitMapping(table, L"TC_RATIO", L"%", 100.0, 1);
    SetUnitMapping(table, L"TC_STRAIN", L"permil", 1000.0, 2);
    SetUnitMapping(table, L"TC_COEFF", L"-", 1.0, 3);
    SetUnitMapping(table, L"TC_CRACK_L", L"mm", 1000.0, 2);
    return table;
}
