/*
 * Tests that an HtmlToIp converter accepts tables of unit mappings and can still convert after
 * receiving them. Each test fills a UnitMappingTable through SetUnitMapping, giving a quantity
 * key, a unit name, a factor and a decimal count. It hands the table to SetUnitMappings and, in
 * two tests, runs Convert on a small HTML file written to a temporary path. A test passes when
 * nothing throws and, for conversions, when the output file exists; no test reads the converted
 * values. The conversion tests write their own input and delete both files on every exit path.
 */
#include "UnitMappingTests.h"

#include "converter_tests/ConversionTestSupport.h"
#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"
#include "parser_tests/UnitMappingTables.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
    // The display of forces in kilonewtons with two decimals.
    UnitMappingTable BuildForceMappings()
    {
        // Built fresh on each call and returned by value, so each caller gets its own table.
        UnitMappingTable mappings;
        SetUnitMapping(mappings, L"TL_F", L"kN", 0.001, 2);
        return mappings;
    }
}

CSetUnitMappingsEmptyMapTest::CSetUnitMappingsEmptyMapTest()
{
    // Registers the description shown for this test together with its group, HtmlToIpConverter,
    // which every case in this file shares.
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings with empty map", L"HtmlToIpConverter");
}

void CSetUnitMappingsEmptyMapTest::run()
{
    Assert* assert = getAssert();
    try
    {
        // The constructor receives an empty wide string; no test here passes any other value.
        HtmlToIp::HtmlToIpConverter converter(L"");
        {
            // The converter must not depend on the map outliving the call.
            const UnitMappingTable emptyMappings;
            converter.SetUnitMappings(emptyMappings);
        }
        // Records a pass unconditionally, so the test can fail only through the catch below, when
        // SetUnitMappings throws.
        assert->isTrue(true);
    }
    catch (...)
    {
        assert->fail(L"Exception in SetUnitMappings with empty map");
    }
}

CSetUnitMappingsWithEntriesTest::CSetUnitMappingsWithEntriesTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings with populated map", L"HtmlToIpConverter");
}

void CSetUnitMappingsWithEntriesTest::run()
{
    Assert* assert = getAssert();
    try
    {
        UnitMappingTable mappings;
        // Three keys with different units, factors and precisions, including a factor of 1e-6
        // shown with one decimal.
        SetUnitMapping(mappings, L"TL_F", L"kN", 0.001, 2);
        SetUnitMapping(mappings, L"TL_FL", L"kNm", 0.001, 2);
        SetUnitMapping(mappings, L"TC_F_LL", L"MPa", 1e-6, 1);
        HtmlToIp::HtmlToIpConverter converter(L"");
        converter.SetUnitMappings(mappings);
        assert->isTrue(true);
    }
    catch (...)
    {
        assert->fail(L"Exception in SetUnitMappings with populated map");
    }
}

CConvertAfterSetUnitMappingsTest::CConvertAfterSetUnitMappingsTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::Convert after SetUnitMappings", L"HtmlToIpConverter");
}

void CConvertAfterSetUnitMappingsTest::run()
{
    Assert* assert = getAssert();
    // Each conversion test uses its own file names, so the tests don't overwrite each other's
    // input or output.
    const fs::path htmlPath = TempPath(L"test_unit_mappings.html");
    const fs::path ipPath = TempPath(L"test_unit_mappings.ip");
    // One FORCE quantity of 1000.0 inside an inline SVG, marked for conversion.
    WriteTestFile(htmlPath, std::wstring(L"<html><body><p>Force value: <svg xmlns=\"") +
                                L"http://www.w3.org/2000/svg" +
                                L"\" width=\"100\" height=\"20\"><tspan class=\"convert\" dt-t=\"FORCE\" "
                                L"dt-v=\"1000.0\">placeholder</tspan></svg></p></body></html>");

    try
    {
        const UnitMappingTable forceMappings = BuildForceMappings();
        HtmlToIp::HtmlToIpConverter converter(L"");
        // The mappings are set before Convert, which is the order this test's description names.
        converter.SetUnitMappings(forceMappings);
        // The return value is discarded; the test judges success only by whether the output file
        // appears.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));
        // Cleanup also appears in the catch, because a throw above would skip this line and there
        // is no scoped guard.
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during Convert after SetUnitMappings");
    }
}

CSetUnitMappingsAllConversionMapTypesTest::CSetUnitMappingsAllConversionMapTypesTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings with all ConversionMap unit category keys", L"HtmlToIpConverter");
}

void CSetUnitMappingsAllConversionMapTypesTest::run()
{
    Assert* assert = getAssert();
    try
    {
        // Every unit-category key of the conversion map, thirty entries.
        const UnitMappingTable mappings = AllUnitCategoriesTable();
        HtmlToIp::HtmlToIpConverter converter(L"");
        converter.SetUnitMappings(mappings);
        assert->isTrue(true);
    }
    catch (...)
    {
        assert->fail(L"Exception in SetUnitMappings all types test");
    }
}

CSetUnitMappingsBetweenConvertsTest::CSetUnitMappingsBetweenConvertsTest()
{
    InitTestDescription(*this, L"HtmlToIpConverter::SetUnitMappings between two Convert() calls", L"HtmlToIpConverter");
}

void CSetUnitMappingsBetweenConvertsTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_between_converts.html");
    const fs::path ipPath = TempPath(L"test_between_converts.ip");
    // Plain HTML with no convert-marked quantity, so both runs cover swapping the table rather
    // than converting values.
    WriteTestFile(htmlPath, L"<html><body><p>Content</p></body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");

        const UnitMappingTable forceMappings = BuildForceMappings();
        converter.SetUnitMappings(forceMappings);
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"First convert should succeed", fs::exists(ipPath));

        UnitMappingTable plainUnitMappings;
        // A factor of 1.0 with zero decimals, in contrast to the first table's kN with two
        // decimals.
        SetUnitMapping(plainUnitMappings, L"TL_F", L"N", 1.0, 0);
        SetUnitMapping(plainUnitMappings, L"TL_FL", L"Nm", 1.0, 0);
        // Replacing the table on a converter that has already run checks that one instance can be
        // reused with new mappings.
        converter.SetUnitMappings(plainUnitMappings);
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        // The second run writes to the same ipPath as the first, and that file is not deleted in
        // between.
        assert->isTrue(L"Second convert should succeed", fs::exists(ipPath));

        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception in SetUnitMappings between converts test");
    }
}
