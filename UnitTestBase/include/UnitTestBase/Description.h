#pragma once

#include <UnitTestBase/CString.h>
#include <UnitTestBase/Export.h>

class UTB_API Description
{
public:
    Description(const CString& testName, const CString& testedUnit, const CString& kindOfTest);
    virtual ~Description();

    const CString& getTestName() const;
    const CString& getTestedUnit() const;
    const CString& getKindOfTest() const;

private:
    CString testName;
    CString testedUnit;
    CString kindOfTest;
};
