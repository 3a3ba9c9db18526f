#pragma once
/// @file
/// What a test case is called and what it tests.

#include <UnitTestBase/CString.h>
#include <UnitTestBase/Export.h>

/// The name of a test, the unit it tests and its kind ("Unit test").
class UTB_API Description
{
public:
    /// A description of the three texts.
    Description(const CString& testName, const CString& testedUnit, const CString& kindOfTest);
    /// Destroys the description.
    virtual ~Description();

    /// The test's name.
    const CString& getTestName() const;
    /// The unit the test tests.
    const CString& getTestedUnit() const;
    /// The kind of test.
    const CString& getKindOfTest() const;

private:
    CString testName;
    CString testedUnit;
    CString kindOfTest;
};
