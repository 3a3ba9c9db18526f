// A test module with one test case for each behaviour the runner must handle.
#include <UnitTestBase/UnitTestBase.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#if defined(_WIN32)
// Gives getTestSuite C linkage and exports it from the shared library, so it can be looked up by
// its unmangled name.
#  define SAMPLE_EXPORT extern "C" __declspec(dllexport)
#else
#  define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace
{
    // Every sample test gets the same two trailing description strings and differs only in its
    // name.
    void Describe(TestCase& t, const wchar_t* name)
    {
        t.setDescription(new Description(CString(name), CString(L"Sample"), CString(L"Unit test")));
    }
}

// Defines a TestCase subclass whose constructor describes it and whose run() is Body. The macro
// supplies the closing semicolon, so its uses end without one.
#define SAMPLE_CASE(Class, Name, Body)          \
    class Class : public TestCase               \
    {                                           \
    public:                                     \
        Class() { Describe(*this, Name); }      \
        void run() override { Body }            \
    };

// The cases cover passing checks, failing checks (one message carries '<', '&' and '>'), a
// std::exception and an int thrown out of run(), no checks at all, the framework pointer, a nested
// suite, std::abort, an endless loop, and a file left in the temp directory.
SAMPLE_CASE(CPassingTest, L"Passing checks", {
    getAssert()->isTrue(L"one", true);
    getAssert()->isTrue(true);
})
SAMPLE_CASE(CFailingTest, L"Failing checks", {
    getAssert()->isTrue(L"holds", true);
    getAssert()->isTrue(L"must hold <&>", false);
    getAssert()->isTrue(false);
    getAssert()->fail(L"explicit failure");
})
SAMPLE_CASE(CThrowingTest, L"Throws out of run", {
    getAssert()->isTrue(true);
    throw std::runtime_error("boom");
})
SAMPLE_CASE(CThrowingIntTest, L"Throws a non-exception", {
    throw 42;
})
SAMPLE_CASE(CNoChecksTest, L"Records nothing", {})
SAMPLE_CASE(CFrameworkTest, L"Needs the framework", {
    getAssert()->isTrue(L"framework present", getFramework() != nullptr);
})
SAMPLE_CASE(CNestedTest, L"Inside a nested suite", {
    getAssert()->isTrue(L"nested", true);
})
SAMPLE_CASE(CCrashingTest, L"Crashes the process", {
    getAssert()->isTrue(true);
    std::abort();
})
SAMPLE_CASE(CHangingTest, L"Never ends", {
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
})
SAMPLE_CASE(CLeftoverTest, L"Leaves a file behind", {
    std::ofstream(std::filesystem::temp_directory_path() / "sample_leftover.txt") << "x";
    getAssert()->isTrue(L"wrote", true);
})

SAMPLE_EXPORT TestSuite* getTestSuite()
{
    // The top suite is named after this source file through __FILE__.
    auto* suite = new TestSuite(CString(__FILE__));
    suite->addTest(new CPassingTest());
    suite->addTest(new CFailingTest());
    suite->addTest(new CThrowingTest());
    suite->addTest(new CThrowingIntTest());
    suite->addTest(new CNoChecksTest());
    suite->addTest(new CFrameworkTest());
    // A suite added as a test of another suite, so the runner meets one level of nesting.
    auto* nested = new TestSuite(CString("nested"));
    nested->addTest(new CNestedTest());
    suite->addTest(nested);
    suite->addTest(new CCrashingTest());
    suite->addTest(new CHangingTest());
    suite->addTest(new CLeftoverTest());
    return suite;
}
