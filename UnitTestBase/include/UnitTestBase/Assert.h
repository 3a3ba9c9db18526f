#pragma once
/// @file
/// Records the checks of one running test case, in order.

#include <UnitTestBase/CString.h>
#include <UnitTestBase/Export.h>

#include <cstddef>
#include <vector>

/// One check of a test case.
struct UTB_API CheckResult
{
    bool passed = false; ///< Whether the check held.
    CString message;     ///< Empty for a check made without a message.
};

/// The checks of the running test case. A failed check does not stop the test.
class UTB_API Assert
{
public:
    /// No checks yet.
    Assert();
    /// Destroys the record of checks.
    virtual ~Assert();

    // The slot order of these three is part of the module interface.

    /// Records a check that passes when condition holds, with its message.
    virtual void isTrue(const wchar_t* message, bool condition);
    /// Records a check without a message.
    virtual void isTrue(bool condition);
    /// Records a failed check with its message.
    virtual void fail(const wchar_t* message);

    /// Every check so far, in order.
    const std::vector<CheckResult>& getChecks() const;
    /// How many checks passed.
    std::size_t getPassCount() const;
    /// How many checks failed.
    std::size_t getFailCount() const;
    /// Forgets every check, for the next test case.
    void reset();

private:
    void record(bool passed, const wchar_t* message);
    std::vector<CheckResult> checks;
};
