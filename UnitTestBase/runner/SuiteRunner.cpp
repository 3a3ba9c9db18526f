/*
 * Flattens a suite into entries, runs a single entry in this process against a fresh Assert, and
 * converts results to and from the line format passed from child to parent. CollectTestCases hands
 * out TestCase pointers that stay owned by the suite. RunInProcess attaches its Assert and
 * framework only while run executes. SerializeResult and ParseResult must agree on the format: the
 * header "utb-result 1", a seconds line, check lines, an optional abnormal line, then "end".
 */
#include "SuiteRunner.h"

#include "Platform.h"

#include <chrono>
#include <exception>
#include <sstream>
#include <typeinfo>
#include <utility>

#if !defined(_MSC_VER)
#  include <cxxabi.h>
#endif

namespace utb
{
    std::size_t TestResult::passedChecks() const
    {
        std::size_t n = 0;
        for (const auto& c : checks)
            n += c.passed ? 1 : 0;
        return n;
    }

    std::size_t TestResult::failedChecks() const { return checks.size() - passedChecks(); }

    // Failure takes precedence: 3 passed checks and 1 failed give Failed, and no checks with no
    // abnormal end gives Skipped.
    TestStatus TestResult::status() const
    {
        if (!abnormalEnd.empty() || failedChecks() > 0)
            return TestStatus::Failed;
        return checks.empty() ? TestStatus::Skipped : TestStatus::Passed;
    }

    std::vector<TestEntry> CollectTestCases(TestSuite& suite)
    {
        std::vector<TestEntry> entries;
        // Explicit stack of (suite, next index): nesting depth costs no call stack.
        std::vector<std::pair<TestSuite*, std::uint64_t>> stack{{&suite, 0}};
        while (!stack.empty())
        {
            // The reference is taken fresh on each pass, because emplace_back below may reallocate
            // the stack.
            auto& [current, next] = stack.back();
            if (next >= current->getSize())
            {
                stack.pop_back();
                continue;
            }
            // next is advanced before any nested suite is pushed, so the parent later resumes
            // after it; a Test that is neither a suite nor a case is skipped.
            Test* test = current->getAt(next++);
            if (auto* nested = dynamic_cast<TestSuite*>(test))
            {
                stack.emplace_back(nested, 0);
            }
            else if (auto* testCase = dynamic_cast<TestCase*>(test))
            {
                TestEntry e;
                // Indices are dense (0, 1, 2 and so on) over test cases only, which is what child
                // mode relies on.
                e.index = entries.size();
                e.id = DemangleTypeName(typeid(*testCase));
                if (const Description* d = testCase->getDescription())
                    e.name = d->getTestName().ToUtf8();
                e.test = testCase;
                entries.push_back(std::move(e));
            }
        }
        return entries;
    }

    // Must only be called while an exception is being handled, because it rethrows that exception
    // to inspect it. Where the C++ ABI call is available, it names the thrown type even for
    // exceptions that are not std::exception; otherwise only std::exception types get a name, and
    // anything else becomes "unknown exception".
    std::string DescribeCurrentException()
    {
        std::string type;
#if !defined(_MSC_VER)
        if (const std::type_info* t = abi::__cxa_current_exception_type())
            type = DemangleTypeName(*t);
#endif
        try
        {
            throw;
        }
        catch (const std::exception& e)
        {
            if (type.empty())
                type = DemangleTypeName(typeid(e));
            return type + ": " + e.what();
        }
        catch (...)
        {
            return type.empty() ? std::string("unknown exception") : type;
        }
    }

    TestResult RunInProcess(const TestEntry& entry, Framework* framework)
    {
        TestResult result;
        result.index = entry.index;
        result.id = entry.id;
        result.name = entry.name;

        // The Assert lives only for this call, so it is detached after run to leave the test no
        // pointer to it.
        Assert assert_;
        entry.test->setAssert(&assert_);
        entry.test->setFramework(framework);
        const auto start = std::chrono::steady_clock::now();
        try
        {
            entry.test->run();
        }
        catch (...)
        {
            result.abnormalEnd = "exception escaped run: " + DescribeCurrentException();
        }
        // The elapsed time also covers a run that ended by throwing.
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        entry.test->setAssert(nullptr);
        entry.test->setFramework(nullptr);

        // Checks recorded before an exception escaped are still kept.
        for (const CheckResult& c : assert_.getChecks())
            result.checks.push_back({c.passed, c.message.ToUtf8()});
        return result;
    }

    namespace
    {
        // Escaping newlines keeps each value on one line, and escaping tabs keeps the tab field
        // separator unambiguous.
        std::string Escape(const std::string& s)
        {
            std::string out;
            for (char c : s)
            {
                switch (c)
                {
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: out += c;
                }
            }
            return out;
        }

        // A backslash followed by any other character yields that character, so "\\" gives "\"; a
        // trailing lone backslash is kept as it is.
        std::string Unescape(const std::string& s)
        {
            std::string out;
            for (std::size_t i = 0; i < s.size(); ++i)
            {
                if (s[i] == '\\' && i + 1 < s.size())
                {
                    char n = s[++i];
                    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
                }
                else
                {
                    out += s[i];
                }
            }
            return out;
        }
    }

    std::string SerializeResult(const TestResult& r)
    {
        std::ostringstream out;
        out << "utb-result 1\n";
        // seconds is written with the stream's default precision of six significant digits.
        out << "seconds\t" << r.seconds << "\n";
        for (const auto& c : r.checks)
            out << "check\t" << (c.passed ? 1 : 0) << "\t" << Escape(c.message) << "\n";
        if (!r.abnormalEnd.empty())
            out << "abnormal\t" << Escape(r.abnormalEnd) << "\n";
        out << "end\n";
        return out.str();
    }

    // Returns true only if the header matches and an "end" line is reached. An unknown key, or a
    // check line not starting with a flag character and a tab, fails the parse. r is filled as
    // lines are read, so it may be partly changed when this returns false. An unparsable seconds
    // value becomes 0 instead of failing.
    bool ParseResult(const std::string& text, TestResult& r)
    {
        std::istringstream in(text);
        std::string line;
        if (!std::getline(in, line) || line != "utb-result 1")
            return false;
        bool ended = false;
        while (std::getline(in, line))
        {
            if (line == "end")
            {
                ended = true;
                break;
            }
            auto tab = line.find('\t');
            std::string key = line.substr(0, tab);
            std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
            if (key == "seconds")
            {
                try { r.seconds = std::stod(rest); } catch (...) { r.seconds = 0; }
            }
            else if (key == "check" && rest.size() >= 2 && rest[1] == '\t')
            {
                r.checks.push_back({rest[0] == '1', Unescape(rest.substr(2))});
            }
            else if (key == "abnormal")
            {
                r.abnormalEnd = Unescape(rest);
            }
            else
            {
                return false;
            }
        }
        return ended;
    }
}
