#include "ContentStructureTests.h"

CIpParagraphStructureTest::CIpParagraphStructureTest()
{
    InitTestDescription(*this, L"IpParagraph data structure", L"IpFileComponents");
}

void CIpParagraphStructureTest::run()
{
}

CIpTableStructureTest::CIpTableStructureTest()
{
    InitTestDescription(*this, L"IpTable data structure", L"IpFileComponents");
}

void CIpTableStructureTest::run()
{
}

CIpLatexFormulaStructureTest::CIpLatexFormulaStructureTest()
{
    InitTestDescription(*this, L"IpLatexFormula data structure", L"IpFileComponents");
}

void CIpLatexFormulaStructureTest::run()
{
}

CIpPictureStructureTest::CIpPictureStructureTest()
{
    InitTestDescription(*this, L"IpPicture data structure", L"IpFileComponents");
}

void CIpPictureStructureTest::run()
{
}

CIpSectionStructureTest::CIpSectionStructureTest()
{
    InitTestDescription(*this, L"IpSection data structures", L"IpFileComponents");
}

void CIpSectionStructureTest::run()
{
}
