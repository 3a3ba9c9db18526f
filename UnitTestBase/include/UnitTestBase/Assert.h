#pragma once
// Records the checks of one running test case, in order.

#include <UnitTestBase/CString.h>
#include <UnitTestBase/Export.h>

#include <cstddef>
#include <vector>

struct UTB_API CheckResult
{
    bool passed = false;
    // Empty for a check made without a message.
    CString message;
};

class UTB_API Assert
{
public:
    Assert();
    virtual ~Assert();

    // The slot order of these three is part of the module interface.
    virtual void isTrue(const wchar_t* message, bool condition);
    virtual void isTrue(bool condition);
    virtual void fail(const wchar_t* message);

    const std::vector<CheckResult>& getChecks() const;
    std::size_t getPassCount() const;
    std::size_t getFailCount() const;
    void reset();

private:
    void record(bool passed, const wchar_t* message);
    std::vector<CheckResult> checks;
};
