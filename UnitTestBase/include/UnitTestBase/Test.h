#pragma once
/// @file
/// The framework's test classes. The virtual operations are listed in the slot
/// order that test modules are compiled against; do not reorder them.

#include <UnitTestBase/Assert.h>
#include <UnitTestBase/CString.h>
#include <UnitTestBase/Description.h>
#include <UnitTestBase/Export.h>
#include <UnitTestBase/Framework.h>

#include <cstdint>
#include <vector>

/// A test case or a suite of tests.
class UTB_API Test
{
public:
    /// A test.
    Test();
    /// Destroys the test.
    virtual ~Test();
    Test(const Test&) = delete;
    Test& operator=(const Test&) = delete;
};

/// One test case: a module derives from it and puts the whole test in run.
class UTB_API TestCase : public Test
{
public:
    /// A test case without description, Assert or Framework.
    TestCase();
    /// Deletes the description handed to setDescription.
    ~TestCase() override;

    /// Runs the test, recording its checks through getAssert().
    virtual void run() = 0;
    /// Where the running test records its checks; set by the runner.
    virtual Assert* getAssert() const;
    /// Sets where the test records its checks; not owned.
    virtual void setAssert(Assert* assert);
    /// The test's description, or null.
    virtual Description* getDescription() const;
    /// Takes ownership of description (a heap object); a previous one is deleted.
    virtual void setDescription(Description* description);
    /// The runner's framework, or null when run without one.
    virtual Framework* getFramework() const;
    /// Sets the framework; not owned.
    virtual void setFramework(Framework* framework);

private:
    Assert* assert_ = nullptr;
    Description* description = nullptr;
    Framework* framework = nullptr;
};

/// An ordered collection of test cases and nested suites.
class UTB_API TestSuite : public Test
{
public:
    /// An empty suite made in the source file sourceFilename.
    explicit TestSuite(const CString& sourceFilename);
    /// Deletes every test handed to addTest, and the description.
    ~TestSuite() override;

    /// Takes ownership of test (a heap object). Null is ignored.
    virtual void addTest(Test* test);
    /// How many tests were added.
    virtual std::uint64_t getSize() const;
    /// The test at index; null for an index past the end.
    virtual Test* getAt(std::uint64_t index) const;
    /// The suite's description, or null.
    virtual Description* getDescription() const;
    /// Takes ownership of description (a heap object); a previous one is deleted.
    virtual void setDescription(Description* description);
    /// Sets the source file the suite was made in.
    virtual void SetSourceFilename(const CString& sourceFilename);
    /// The source file the suite was made in.
    virtual const CString& GetSourceFilename() const;

private:
    std::vector<Test*> tests;
    Description* description = nullptr;
    CString sourceFilename;
};

/// The one entry point a test module exports, as extern "C" getTestSuite:
/// a new suite that the caller owns.
extern "C" typedef TestSuite* (*GetTestSuiteFunction)();
