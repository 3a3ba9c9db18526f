/*
 * TestCase and TestSuite each own their Description: setDescription deletes the previous one, and
 * the destructor deletes the last. A TestCase keeps its Assert and Framework as plain pointers and
 * deletes neither. A TestSuite owns every test added to it and deletes them all when it is
 * destroyed. addTest ignores null, and getAt returns null for an index past the end.
 */
#include <UnitTestBase/Test.h>

Test::Test() = default;
Test::~Test() = default;

TestCase::TestCase() = default;
TestCase::~TestCase() { delete description; }
Assert* TestCase::getAssert() const { return assert_; }
void TestCase::setAssert(Assert* a) { assert_ = a; }
Description* TestCase::getDescription() const { return description; }
void TestCase::setDescription(Description* d)
{
    // Setting the same pointer again must not delete it, or the member would dangle.
    if (d != description)
    {
        delete description;
        description = d;
    }
}
Framework* TestCase::getFramework() const { return framework; }
void TestCase::setFramework(Framework* f) { framework = f; }

TestSuite::TestSuite(const CString& name) : sourceFilename(name) {}
TestSuite::~TestSuite()
{
    for (Test* t : tests) delete t;
    delete description;
}
void TestSuite::addTest(Test* test)
{
    if (test) tests.push_back(test);
}
std::uint64_t TestSuite::getSize() const { return tests.size(); }
Test* TestSuite::getAt(std::uint64_t index) const
{
    return index < tests.size() ? tests[static_cast<std::size_t>(index)] : nullptr;
}
Description* TestSuite::getDescription() const { return description; }
void TestSuite::setDescription(Description* d)
{
    if (d != description)
    {
        delete description;
        description = d;
    }
}
void TestSuite::SetSourceFilename(const CString& name) { sourceFilename = name; }
const CString& TestSuite::GetSourceFilename() const { return sourceFilename; }
