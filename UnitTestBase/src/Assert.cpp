/*
 * Records every check in call order as a pass flag and a message; the pass and fail counts are
 * computed from that list, and reset empties it.
 */
#include <UnitTestBase/Assert.h>

Assert::Assert() = default;
Assert::~Assert() = default;

void Assert::isTrue(const wchar_t* message, bool condition) { record(condition, message); }
void Assert::isTrue(bool condition) { record(condition, nullptr); }
void Assert::fail(const wchar_t* message) { record(false, message); }

// Shared by all three check methods; a null message comes from isTrue without a message.
void Assert::record(bool passed, const wchar_t* message)
{
    CheckResult r;
    r.passed = passed;
    r.message = CString(message);
    checks.push_back(std::move(r));
}

const std::vector<CheckResult>& Assert::getChecks() const { return checks; }

std::size_t Assert::getPassCount() const
{
    std::size_t n = 0;
    for (const auto& c : checks) n += c.passed ? 1 : 0;
    return n;
}

std::size_t Assert::getFailCount() const { return checks.size() - getPassCount(); }

void Assert::reset() { checks.clear(); }
