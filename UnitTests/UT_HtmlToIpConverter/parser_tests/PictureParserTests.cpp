#include "PictureParserTests.h"

CPictureParserEmptyInputTest::CPictureParserEmptyInputTest()
{
    InitTestDescription(*this, L"PictureParser with empty input", L"PictureParser");
}

void CPictureParserEmptyInputTest::run()
{
}

CPictureParserSetUnitMappingsEmptyMapTest::CPictureParserSetUnitMappingsEmptyMapTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings with empty map", L"PictureParser");
}

void CPictureParserSetUnitMappingsEmptyMapTest::run()
{
}

CPictureParserSetUnitMappingsPopulatedTest::CPictureParserSetUnitMappingsPopulatedTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings with populated map", L"PictureParser");
}

void CPictureParserSetUnitMappingsPopulatedTest::run()
{
}

CPictureParserSetUnitMappingsOverwriteTest::CPictureParserSetUnitMappingsOverwriteTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings overwrite - second call replaces first", L"PictureParser");
}

void CPictureParserSetUnitMappingsOverwriteTest::run()
{
}

CPictureParserSetUnitMappingsAllTypesTest::CPictureParserSetUnitMappingsAllTypesTest()
{
    InitTestDescription(*this, L"PictureParser::SetUnitMappings with all ConversionMap unit category keys", L"PictureParser");
}

void CPictureParserSetUnitMappingsAllTypesTest::run()
{
}
