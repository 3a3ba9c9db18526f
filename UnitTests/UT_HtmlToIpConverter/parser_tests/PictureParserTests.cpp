/*
 * PictureParser tests either parse empty input or hand SetUnitMappings a table built with the
 * SetUnitMapping and AllUnitCategoriesTable helpers. The mapping tests query nothing back from the
 * parser; each passes once SetUnitMappings returns without throwing, for an empty table, a filled
 * table, a second table replacing a first, and a table covering every unit category the helper
 * builds. A throw anywhere inside a test becomes one failure carrying that test's message.
 */
#include "PictureParserTests.h"

#include "UnitMappingTables.h"

#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/PictureParser.h>

#include <string>

using HtmlToIp::IpPicture;
using HtmlToIp::PictureParser;

CPictureParserEmptyInputTest::CPictureParserEmptyInputTest()
{
    InitTestDescription(*this, L"PictureParser with empty input", L"PictureParser");
}

void CPictureParserEmptyInputTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        PictureParser parser;
        // Parse receives an empty wide string.
        const IpPicture picture = parser.Parse(std::wstring());
        // Either no picture at all, or bytes that come with an error text.
        asserts.isTrue(L"Should handle empty input", picture.source.empty() || !picture.errorMessage.empty());
    }
    catch (...)
    {
        asserts.fail(L"Exception in PictureParser empty input test");
    }
}

CPictureParserSetUnitMappingsEmptyMapTest::CPictureParserSetUnitMappingsEmptyMapTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings with empty map", L"PictureParser");
}

void CPictureParserSetUnitMappingsEmptyMapTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        PictureParser parser;
        {
            // The empty table is destroyed as soon as the call returns, before the check runs.
            const UnitMappingTable empty;
            parser.SetUnitMappings(empty);
        }
        // Reaching this line means SetUnitMappings accepted an empty table without throwing.
        asserts.isTrue(true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in SetUnitMappings with empty map");
    }
}

CPictureParserSetUnitMappingsPopulatedTest::CPictureParserSetUnitMappingsPopulatedTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings with populated map", L"PictureParser");
}

void CPictureParserSetUnitMappingsPopulatedTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        UnitMappingTable table;
        // Two entries with distinct keys are added through the helper before the table is passed
        // on.
        SetUnitMapping(table, L"TL_F", L"kN", 0.001, 2);
        SetUnitMapping(table, L"TL_FL", L"kNm", 0.001, 2);

        PictureParser parser;
        parser.SetUnitMappings(table);
        asserts.isTrue(true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in SetUnitMappings with populated map");
    }
}

CPictureParserSetUnitMappingsOverwriteTest::CPictureParserSetUnitMappingsOverwriteTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings overwrite - second call replaces first", L"PictureParser");
}

void CPictureParserSetUnitMappingsOverwriteTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        PictureParser parser;

        UnitMappingTable first;
        SetUnitMapping(first, L"TL_F", L"kN", 0.001, 2);
        // The first call stores a table with a single entry.
        parser.SetUnitMappings(first);

        // The second table shares no key with the first; it replaces it whole.
        UnitMappingTable second;
        SetUnitMapping(second, L"TL_FL", L"kNm", 0.001, 3);
        SetUnitMapping(second, L"TC_F_LL", L"MPa", 0.000001, 1);
        // The second call, on the same parser, gets a table of two entries.
        parser.SetUnitMappings(second);

        asserts.isTrue(true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in SetUnitMappings overwrite test");
    }
}

CPictureParserSetUnitMappingsAllTypesTest::CPictureParserSetUnitMappingsAllTypesTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings with all ConversionMap unit category keys", L"PictureParser");
}

void CPictureParserSetUnitMappingsAllTypesTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // The helper builds the table; it is const and passed straight to the parser.
        const UnitMappingTable table = AllUnitCategoriesTable();

        PictureParser parser;
        parser.SetUnitMappings(table);
        asserts.isTrue(true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in SetUnitMappings all types test");
    }
}
