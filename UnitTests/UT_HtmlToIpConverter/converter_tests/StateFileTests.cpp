#include "StateFileTests.h"

CFirstRunCreatesNewStateTest::CFirstRunCreatesNewStateTest()
{
    InitTestDescription(*this, L"First run creates new state files", L"HtmlToIpConverter");
}

void CFirstRunCreatesNewStateTest::run()
{
}

CSecondRunAppendsToExistingTest::CSecondRunAppendsToExistingTest()
{
    InitTestDescription(*this, L"Second run appends to existing files", L"HtmlToIpConverter");
}

void CSecondRunAppendsToExistingTest::run()
{
}

CNewInstanceRecoversStateTest::CNewInstanceRecoversStateTest()
{
    InitTestDescription(*this, L"New instance recovers state from files", L"HtmlToIpConverter");
}

void CNewInstanceRecoversStateTest::run()
{
}

CGuidPersistenceAcrossInstancesTest::CGuidPersistenceAcrossInstancesTest()
{
    InitTestDescription(*this, L"GUID persistence across instances", L"HtmlToIpConverter");
}

void CGuidPersistenceAcrossInstancesTest::run()
{
}

CWriteEmptyIPsPreservesHeaderTest::CWriteEmptyIPsPreservesHeaderTest()
{
    InitTestDescription(*this, L"WriteEmptyIPs preserves header file", L"HtmlToIpConverter");
}

void CWriteEmptyIPsPreservesHeaderTest::run()
{
}

CMissingBinaryButExistingHeaderTest::CMissingBinaryButExistingHeaderTest()
{
    InitTestDescription(*this, L"Handle missing binary with existing header", L"HtmlToIpConverter");
}

void CMissingBinaryButExistingHeaderTest::run()
{
}

CCorruptedHeaderFileHandlingTest::CCorruptedHeaderFileHandlingTest()
{
    InitTestDescription(*this, L"Handle corrupted header file gracefully", L"HtmlToIpConverter");
}

void CCorruptedHeaderFileHandlingTest::run()
{
}
