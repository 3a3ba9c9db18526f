#pragma once
// The common shape of every test case of this module.

#include <UnitTestBase/UnitTestBase.h>

#if defined(_WIN32)
#  define UT_MODULE_EXPORT __declspec(dllexport)
#else
#  define UT_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// A test-case class: no data of its own, a constructor that sets its
// description, and run() holding the whole test.
#define UT_DECLARE_TEST_CASE(ClassName)         \
    class ClassName : public TestCase           \
    {                                           \
    public:                                     \
        ClassName();                            \
        ~ClassName() override {}                \
        void run() override;                    \
    };

// Hands the test case its description: the test name, the tested unit and
// the kind of test, which is "Unit test" for every case of this module.
inline void InitTestDescription(TestCase& testCase, const wchar_t* testName, const wchar_t* testedUnit)
{
    CString kind(L"Unit test");
    CString unit(testedUnit);
    CString name(testName);
    testCase.setDescription(new Description(name, unit, kind));
}
