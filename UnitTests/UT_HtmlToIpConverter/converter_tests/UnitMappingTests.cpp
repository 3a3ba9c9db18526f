#include "UnitMappingTests.h"

CSetUnitMappingsEmptyMapTest::CSetUnitMappingsEmptyMapTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings with empty map", L"HtmlToIpConverter");
}

void CSetUnitMappingsEmptyMapTest::run()
{
}

CSetUnitMappingsWithEntriesTest::CSetUnitMappingsWithEntriesTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings with populated map", L"HtmlToIpConverter");
}

void CSetUnitMappingsWithEntriesTest::run()
{
}

CConvertAfterSetUnitMappingsTest::CConvertAfterSetUnitMappingsTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::Convert after SetUnitMappings", L"HtmlToIpConverter");
}

void CConvertAfterSetUnitMappingsTest::run()
{
}

CSetUnitMappingsAllConversionMapTypesTest::CSetUnitMappingsAllConversionMapTypesTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings with all ConversionMap unit category keys", L"HtmlToIpConverter");
}

void CSetUnitMappingsAllConversionMapTypesTest::run()
{
}

CSetUnitMappingsBetweenConvertsTest::CSetUnitMappingsBetweenConvertsTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings between two Convert() calls", L"HtmlToIpConverter");
}

void CSetUnitMappingsBetweenConvertsTest::run()
{
}
