#pragma once
// Runs the test cases of a suite and keeps their results.

#include <UnitTestBase/UnitTestBase.h>

#include <cstddef>
#include <string>
#include <vector>

namespace utb
{
    struct TestEntry
    {
        std::size_t index = 0;  // position in suite order (nested suites flattened)
        std::string id;         // the test case's class name
        std::string name;       // the test name of its description
        TestCase* test = nullptr;
    };

    struct TestCheck
    {
        bool passed = false;
        std::string message;  // empty for a check without a message
    };

    enum class TestStatus { Passed, Failed, Skipped };

    struct TestResult
    {
        std::size_t index = 0;
        std::string id;
        std::string name;
        std::vector<TestCheck> checks;
        // What ended the test abnormally: an escaped exception, a crash, a timeout.
        std::string abnormalEnd;
        // Files a test left in its temporary directory (isolated runs only).
        std::vector<std::string> leftovers;
        double seconds = 0;

        std::size_t passedChecks() const;
        std::size_t failedChecks() const;
        TestStatus status() const;
    };

    // Every test case of the suite in suite order, nested suites depth first.
    std::vector<TestEntry> CollectTestCases(TestSuite& suite);

    // Runs one test case in this process: sets its Assert and Framework
    // (framework may be null), calls run, and turns anything thrown out of
    // run into a failure naming the exception.
    TestResult RunInProcess(const TestEntry& entry, Framework* framework);

    // A line-based form of a result, for passing it from a child process.
    std::string SerializeResult(const TestResult& result);
    bool ParseResult(const std::string& text, TestResult& result);

    // The description of the exception being handled ("std::runtime_error: boom").
    std::string DescribeCurrentException();
}
