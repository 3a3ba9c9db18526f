#pragma once
// The framework's test classes. The virtual operations are listed in the slot
// order that test modules are compiled against; do not reorder them.

#include <UnitTestBase/Assert.h>
#include <UnitTestBase/CString.h>
#include <UnitTestBase/Description.h>
#include <UnitTestBase/Export.h>
#include <UnitTestBase/Framework.h>

#include <cstdint>
#include <vector>

class UTB_API Test
{
public:
    Test();
    virtual ~Test();
    Test(const Test&) = delete;
    Test& operator=(const Test&) = delete;
};

class UTB_API TestCase : public Test
{
public:
    TestCase();
    // Deletes the description handed to setDescription.
    ~TestCase() override;

    virtual void run() = 0;
    virtual Assert* getAssert() const;
    virtual void setAssert(Assert* assert);
    virtual Description* getDescription() const;
    // Takes ownership of description (a heap object); a previous one is deleted.
    virtual void setDescription(Description* description);
    virtual Framework* getFramework() const;
    virtual void setFramework(Framework* framework);

private:
    Assert* assert_ = nullptr;
    Description* description = nullptr;
    Framework* framework = nullptr;
};

class UTB_API TestSuite : public Test
{
public:
    explicit TestSuite(const CString& sourceFilename);
    // Deletes every test handed to addTest, and the description.
    ~TestSuite() override;

    // Takes ownership of test (a heap object). Null is ignored.
    virtual void addTest(Test* test);
    virtual std::uint64_t getSize() const;
    // Null for an index past the end.
    virtual Test* getAt(std::uint64_t index) const;
    virtual Description* getDescription() const;
    virtual void setDescription(Description* description);
    virtual void SetSourceFilename(const CString& sourceFilename);
    virtual const CString& GetSourceFilename() const;

private:
    std::vector<Test*> tests;
    Description* description = nullptr;
    CString sourceFilename;
};

// The one entry point a test module exports.
extern "C" typedef TestSuite* (*GetTestSuiteFunction)();
