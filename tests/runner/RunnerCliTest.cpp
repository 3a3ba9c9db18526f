// The runner program driven from outside, against a module whose test cases
// pass, fail, throw, record nothing, crash, hang and leave files behind.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace
{
    // exitCode stays -1 when the pipe cannot be opened or the process does not exit normally.
    struct RunOutput
    {
        int exitCode = -1;
        std::string out;
    };

#if defined(_WIN32)
    // cmd.exe runs the command line; a name in double quotes stays one word.
    std::string Quote(const std::string& s) { return "\"" + s + "\""; }
    // cmd.exe drops the first and last quote of a line that starts with one, so the whole command
    // is wrapped in one more pair to keep the quoted program name intact.
    FILE* OpenPipe(const std::string& command) { return _popen(("\"" + command + "\"").c_str(), "r"); }
    int ExitCode(FILE* pipe) { return _pclose(pipe); }
#else
    // Wraps the text in single quotes; each embedded quote closes the quoting, adds an escaped
    // quote and reopens it, so it's becomes 'it'\''s'.
    std::string Quote(const std::string& s)
    {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    FILE* OpenPipe(const std::string& command) { return popen(command.c_str(), "r"); }
    int ExitCode(FILE* pipe)
    {
        const int status = pclose(pipe);
        // A runner killed by a signal has no exit status and reports -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
#endif

    // The command is the runner, then the options, then the module last; an empty module leaves it
    // out for the usage-error case. stderr is merged into the captured output.
    RunOutput RunRunner(const std::vector<std::string>& args, const std::string& module = SAMPLE_MODULE_PATH)
    {
        std::string command = Quote(UT_RUNNER_PATH);
        for (const auto& a : args)
            command += " " + Quote(a);
        if (!module.empty())
            command += " " + Quote(module);
        command += " 2>&1";
        RunOutput result;
        FILE* pipe = OpenPipe(command);
        if (!pipe)
            return result;
        char buffer[4096];
        std::size_t n;
        // All output is read to end of file before the pipe is closed and the status taken.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        result.exitCode = ExitCode(pipe);
        return result;
    }

    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The ids of result lines ("[PASS] CFooTest - name (...)"), in printed order.
    std::vector<std::string> ResultIds(const std::string& text)
    {
        // A result line has a four-letter tag in brackets and a space, so the id starts at offset
        // 7 and ends at the next space: "[FAIL] CFailingTest - ..." gives CFailingTest.
        std::vector<std::string> ids;
        for (const auto& line : Lines(text))
            if (line.size() > 7 && line[0] == '[' && line[5] == ']')
                ids.push_back(line.substr(7, line.find(' ', 7) - 7));
        return ids;
    }

    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Every test case that runs safely in the runner's own process.
    const std::string kInProcess = "-CCrashingTest:-CHangingTest:-CLeftoverTest";
}

TEST(RunnerCli, ListsIdsAndNamesInSuiteOrderIncludingNestedSuites)
{
    // Each listed line is the id, a tab, then the name, in suite order, with the nested suite's
    // case where it sits.
    auto r = RunRunner({"--list"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> expected{
        "CPassingTest\tPassing checks", "CFailingTest\tFailing checks", "CThrowingTest\tThrows out of run",
        "CThrowingIntTest\tThrows a non-exception", "CNoChecksTest\tRecords nothing",
        "CFrameworkTest\tNeeds the framework", "CNestedTest\tInside a nested suite",
        "CCrashingTest\tCrashes the process", "CHangingTest\tNever ends", "CLeftoverTest\tLeaves a file behind"};
    EXPECT_EQ(Lines(r.out), expected);
}

TEST(RunnerCli, FilterSelectsByIdOrNameWithGlobsAndExclusions)
{
    struct Case
    {
        std::string filter;
        std::vector<std::string> ids;
    };
    // Patterns are split at colons and match either id or name, with * and ? globs; a leading -
    // excludes. In the fifth case C*Test takes every case, and the exclusions remove the throwing,
    // crashing, hanging, leftover, failing and framework ones.
    const Case cases[] = {
        {"CPassingTest", {"CPassingTest"}},
        {"*Throwing*", {"CThrowingTest", "CThrowingIntTest"}},
        {"Needs the framework", {"CFrameworkTest"}},
        {"CPassingTest:CNestedTest", {"CPassingTest", "CNestedTest"}},
        {"C*Test:-CThrowing*:-CC*:-CH*:-CL*:-CF*", {"CPassingTest", "CNoChecksTest", "CNestedTest"}},
        {"-*", {}},
        {"C?assingTest", {"CPassingTest"}},
        {"nothing-matches", {}},
    };
    for (const auto& c : cases)
    {
        auto r = RunRunner({"--list", "--filter", c.filter});
        std::vector<std::string> ids;
        for (const auto& line : Lines(r.out))
            ids.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(ids, c.ids) << "filter " << c.filter;
    }
}

TEST(RunnerCli, ReportsChecksExceptionsAndSkipsAndGoesOn)
{
    auto r = RunRunner({"--filter", kInProcess});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "[PASS] CPassingTest - Passing checks (2 passed, 0 failed)")) << r.out;
    EXPECT_TRUE(Contains(r.out, "[FAIL] CFailingTest - Failing checks (1 passed, 3 failed)")) << r.out;
    EXPECT_TRUE(Contains(r.out, "failed: must hold <&>")) << r.out;
    // A failed check without a message is named by its 1-based number in the test case.
    EXPECT_TRUE(Contains(r.out, "failed: check 3 (no message)")) << r.out;
    EXPECT_TRUE(Contains(r.out, "failed: explicit failure")) << r.out;
    EXPECT_TRUE(Contains(r.out, "[FAIL] CThrowingTest")) << r.out;
    EXPECT_TRUE(Contains(r.out, "exception escaped run: std::runtime_error: boom")) << r.out;
    EXPECT_TRUE(Contains(r.out, "exception escaped run: int")) << r.out;
    EXPECT_TRUE(Contains(r.out, "[SKIP] CNoChecksTest - Records nothing (no checks)")) << r.out;
    // The test cases after the throwing ones still ran.
    EXPECT_TRUE(Contains(r.out, "[PASS] CNestedTest")) << r.out;
    // Worked totals: passing, framework and nested pass; failing and both throwing cases fail; the
    // case with no checks is skipped. Any failure gives exit status 1.
    EXPECT_EQ(Lines(r.out).back(), "3 passed, 3 failed, 1 skipped");
}

TEST(RunnerCli, ExitStatusTellsSuccessFailureAndUsageErrors)
{
    // A skipped case does not count as a failure, so passing plus skipped still exits 0. Every
    // usage error below exits 2.
    EXPECT_EQ(RunRunner({"--filter", "CPassingTest:CNoChecksTest"}).exitCode, 0);
    EXPECT_EQ(RunRunner({"--filter", "CFailingTest"}).exitCode, 1);
    EXPECT_EQ(RunRunner({"--no-such-option"}).exitCode, 2);
    EXPECT_EQ(RunRunner({}, "").exitCode, 2);
    EXPECT_EQ(RunRunner({"--repeat", "0"}).exitCode, 2);
    EXPECT_EQ(RunRunner({"--jobs", "2"}).exitCode, 2) << "--jobs without --isolate";
    auto missing = RunRunner({}, "/nonexistent/module.so");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(Contains(missing.out, "no module at")) << missing.out;
    // A shared object without the entry point.
    auto noEntry = RunRunner({}, PUGIXML_LIBRARY_PATH);
    EXPECT_EQ(noEntry.exitCode, 2);
    EXPECT_TRUE(Contains(noEntry.out, "does not export getTestSuite")) << noEntry.out;
}

TEST(RunnerCli, NoFrameworkRunsTestsWithoutOne)
{
    // CFrameworkTest passes on a normal run and fails only under --no-framework.
    EXPECT_EQ(RunRunner({"--filter", "CFrameworkTest"}).exitCode, 0);
    auto r = RunRunner({"--no-framework", "--filter", "CFrameworkTest"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.out, "failed: framework present")) << r.out;
}

TEST(RunnerCli, RepeatAndShuffleRunEverySelectedTestEachTime)
{
    auto repeated = RunRunner({"--repeat", "3", "--filter", "CPassingTest:CNestedTest"});
    EXPECT_EQ(repeated.exitCode, 0);
    // Three repeats of two selected cases give six result lines.
    EXPECT_EQ(ResultIds(repeated.out).size(), 6u);
    EXPECT_EQ(Lines(repeated.out).back(), "6 passed, 0 failed, 0 skipped");

    auto first = RunRunner({"--shuffle", "--seed", "7", "--filter", kInProcess});
    auto second = RunRunner({"--shuffle", "--seed", "7", "--filter", kInProcess});
    EXPECT_TRUE(Contains(first.out, "Shuffling with seed 7"));
    // The same seed must give the same order. The sorted ids show each in-process case ran exactly
    // once.
    EXPECT_EQ(ResultIds(first.out), ResultIds(second.out)) << "the same seed gives the same order";
    auto ids = ResultIds(first.out);
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> expected{"CFailingTest", "CFrameworkTest", "CNestedTest", "CNoChecksTest",
                                      "CPassingTest", "CThrowingIntTest", "CThrowingTest"};
    EXPECT_EQ(ids, expected);
}

TEST(RunnerCli, IsolateTurnsCrashesAndHangsIntoFailuresAndGoesOn)
{
    // Each case runs in its own process, two at a time, with a 2-second limit.
    auto r = RunRunner({"--isolate", "--timeout", "2", "--jobs", "2"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "[FAIL] CCrashingTest")) << r.out;
#if defined(_WIN32)
    // Windows has no signals: abort() ends the process with exit status 3.
    EXPECT_TRUE(Contains(r.out, "ended the process with exit status 3")) << r.out;
#else
    EXPECT_TRUE(Contains(r.out, "crashed with signal")) << r.out;
#endif
    EXPECT_TRUE(Contains(r.out, "[FAIL] CHangingTest")) << r.out;
    EXPECT_TRUE(Contains(r.out, "timed out after 2 s")) << r.out;
    EXPECT_TRUE(Contains(r.out, "[PASS] CLeftoverTest")) << r.out;
    EXPECT_TRUE(Contains(r.out, "warning: left 1 file(s) in its temporary directory: sample_leftover.txt")) << r.out;
    // Results come in suite order even when test cases run in parallel.
    std::vector<std::string> expected{"CPassingTest", "CFailingTest", "CThrowingTest", "CThrowingIntTest",
                                      "CNoChecksTest", "CFrameworkTest", "CNestedTest", "CCrashingTest",
                                      "CHangingTest", "CLeftoverTest"};
    EXPECT_EQ(ResultIds(r.out), expected);
    // Worked totals: passing, framework, nested and leftover pass; failing, both throwing,
    // crashing and hanging fail; the case with no checks is skipped.
    EXPECT_EQ(Lines(r.out).back(), "4 passed, 5 failed, 1 skipped");
    // The leftover file must not appear in the shared temporary directory.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "sample_leftover.txt"))
        << "an isolated test writes into a temporary directory of its own";
}

TEST(RunnerCli, JUnitReportHoldsOneTestcasePerCaseWithAssertionsAndFailures)
{
    const fs::path report = fs::temp_directory_path() / "ut_runner_junit_test.xml";
    // Any earlier report is removed first, so the parse below can only succeed on the report this
    // run wrote.
    fs::remove(report);
    auto r = RunRunner({"--junit", report.string(), "--filter", kInProcess});
    EXPECT_EQ(r.exitCode, 1);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(report.c_str())) << "the report is well-formed XML";
    auto suite = doc.child(L"testsuites").child(L"testsuite");
    // The counts match the in-process console run: 7 cases, 3 failures and 1 skipped.
    EXPECT_STREQ(suite.attribute(L"tests").value(), L"7");
    EXPECT_STREQ(suite.attribute(L"failures").value(), L"3");
    EXPECT_STREQ(suite.attribute(L"skipped").value(), L"1");

    std::vector<std::wstring> names;
    for (auto tc : suite.children(L"testcase"))
        names.push_back(tc.attribute(L"classname").value());
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front(), L"CPassingTest");

    auto failing = suite.find_child_by_attribute(L"testcase", L"classname", L"CFailingTest");
    // The assertions count covers passed and failed checks together, 1 + 3 = 4.
    EXPECT_STREQ(failing.attribute(L"assertions").value(), L"4");
    std::vector<std::wstring> messages;
    for (auto f : failing.children(L"failure"))
        messages.push_back(f.attribute(L"message").value());
    // The <&> message must survive XML escaping and parsing unchanged. The unnamed check reads
    // "check 3 failed (no message)" here, while the console line reads "check 3 (no message)".
    std::vector<std::wstring> expected{L"must hold <&>", L"check 3 failed (no message)", L"explicit failure"};
    EXPECT_EQ(messages, expected);

    auto throwing = suite.find_child_by_attribute(L"testcase", L"classname", L"CThrowingTest");
    EXPECT_STREQ(throwing.child(L"failure").attribute(L"message").value(),
                 L"exception escaped run: std::runtime_error: boom");
    EXPECT_TRUE(suite.find_child_by_attribute(L"testcase", L"classname", L"CNoChecksTest").child(L"skipped"));
    EXPECT_FALSE(suite.find_child_by_attribute(L"testcase", L"classname", L"CPassingTest").child(L"failure"));
    fs::remove(report);
}

TEST(RunnerCli, JUnitReportToAnUnwritablePlaceIsAnError)
{
    // An output path inside a directory that does not exist must end the run with usage status 2
    // and a cannot write message.
    auto r = RunRunner({"--junit", "/nonexistent-dir/report.xml", "--filter", "CPassingTest"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.out, "cannot write")) << r.out;
}
