/*
 * Runs the test module named on the command line. It parses the options, loads the module, gets a
 * suite from its exported getTestSuite and flattens that suite into entries. Depending on the
 * options it then runs one entry as a child, lists the filtered entries, or runs them once per
 * repeat, either in this process or isolated. An isolated run starts this same executable once per
 * test case with --child-index and --child-result; the child writes a serialized result that the
 * parent reads back in finish. Results from every iteration are pooled for the summary line, the
 * exit status and the optional JUnit report.
 */
#include "Session.h"

#include "Glob.h"
#include "JUnitReport.h"
#include "Options.h"
#include "Platform.h"
#include "SuiteRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace utb
{
    namespace
    {
        // Gives the fixed-width tag that starts each printed result line; the fallback covers any
        // value outside the three enumerators.
        const char* StatusTag(TestStatus s)
        {
            switch (s)
            {
            case TestStatus::Passed: return "[PASS]";
            case TestStatus::Failed: return "[FAIL]";
            case TestStatus::Skipped: return "[SKIP]";
            }
            return "[????]";
        }

        // Builds the whole report of one result in a string and writes it with a single flush, so
        // one result's lines stay together on stdout. Failed checks are always listed and passed
        // ones only with verbose; an empty message is shown by position, so a third check with no
        // message prints as "check 3".
        void PrintResult(const TestResult& r, bool verbose)
        {
            std::ostringstream out;
            out << StatusTag(r.status()) << " " << r.id << " - " << r.name << " (";
            if (r.checks.empty())
                out << "no checks";
            else
                out << r.passedChecks() << " passed, " << r.failedChecks() << " failed";
            out << ")\n";
            // n counts every check, passed or failed, so the printed number matches the check's
            // 1-based position in r.checks.
            std::size_t n = 0;
            for (const auto& c : r.checks)
            {
                ++n;
                if (!c.passed)
                    out << "       failed: " << (c.message.empty() ? "check " + std::to_string(n) + " (no message)" : c.message) << "\n";
                else if (verbose)
                    out << "       passed: " << (c.message.empty() ? "check " + std::to_string(n) : c.message) << "\n";
            }
            // abnormalEnd covers escaped exceptions, crashes, timeouts and start failures; any
            // non-empty value makes the status Failed even when every check passed.
            if (!r.abnormalEnd.empty())
                out << "       " << r.abnormalEnd << "\n";
            // Leftover files only produce a warning; they do not change the result's status.
            if (!r.leftovers.empty())
            {
                out << "       warning: left " << r.leftovers.size() << " file(s) in its temporary directory:";
                for (const auto& f : r.leftovers)
                    out << " " << f;
                out << "\n";
            }
            std::cout << out.str() << std::flush;
        }

        // Writes path plus ".tmp" and then renames it over path, so a reader of path never sees
        // half-written content; returns false if the write, the close or the rename fails.
        bool WriteWholeFile(const std::string& path, const std::string& content)
        {
            const std::string temp = path + ".tmp";
            {
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                out << content;
                // close flushes the buffered content, so the stream check after it also catches
                // write errors that only show up at flush time.
                out.close();
                if (!out)
                    return false;
            }
            return std::rename(temp.c_str(), path.c_str()) == 0;
        }

        // Returns the file's bytes, or an empty string when the file cannot be read; finish treats
        // empty text as a child that reported nothing.
        std::string ReadWholeFile(const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            return s.str();
        }

        // Lists every file and directory under dir, recursively, as paths relative to dir and
        // sorted for stable output; an iteration error ends the walk with what was gathered so
        // far, and a missing dir gives an empty list.
        std::vector<std::string> ListTree(const fs::path& dir)
        {
            std::vector<std::string> names;
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                names.push_back(fs::relative(it->path(), dir, ec).string());
            std::sort(names.begin(), names.end());
            return names;
        }

        // Runs the test cases each in a child process of this program, at most
        // jobs at a time, and prints their results in the order given.
        class IsolatedRun
        {
        public:
            // options is kept by reference, so the Options object must outlive this run; self is
            // the program started for each child, and module is passed to it as the last argument.
            IsolatedRun(const Options& options, std::string self, std::string module)
                : options(options), self(std::move(self)), module(std::move(module)) {}

            // Each pass starts children until jobs are running or none are left, waits for one
            // child to end or time out, then prints every finished result at the front of order.
            // Printing is strictly in order: with jobs 2, if test 1 ends before test 0, its result
            // waits in results until test 0 is done. If no run directory can be made, every test
            // case is reported as failed without being started.
            std::vector<TestResult> run(const std::vector<const TestEntry*>& order)
            {
                std::vector<TestResult> results(order.size());
                std::vector<bool> done(order.size(), false);
                // Both values are indices into order; nextToPrint never moves past a slot whose
                // done flag is still false.
                std::size_t nextToStart = 0, nextToPrint = 0;
                runDir = MakeTempDirectory("ut-runner-");
                if (runDir.empty())
                {
                    for (std::size_t i = 0; i < order.size(); ++i)
                    {
                        results[i] = Skeleton(*order[i]);
                        results[i].abnormalEnd = "could not create a temporary directory for the test";
                        PrintResult(results[i], options.verbose);
                    }
                    return results;
                }

                // A slot that fails to start is marked done at once, so the print loop can still
                // advance while running is empty.
                while (nextToPrint < order.size())
                {
                    while (running.size() < options.jobs && nextToStart < order.size())
                    {
                        start(nextToStart, *order[nextToStart], results, done);
                        ++nextToStart;
                    }
                    if (!running.empty())
                        waitForOne(results, done);
                    while (nextToPrint < order.size() && done[nextToPrint])
                        PrintResult(results[nextToPrint++], options.verbose);
                }
                // Removing runDir last also clears any slot directories left behind; errors are
                // ignored.
                std::error_code ec;
                fs::remove_all(runDir, ec);
                return results;
            }

        private:
            // Bookkeeping for one live child, keyed in running by its handle. slot is its position
            // in order and results, started times unreported runs, and dir holds the child's
            // result file and tmp directory.
            struct Running
            {
                std::size_t slot;
                const TestEntry* entry;
                std::chrono::steady_clock::time_point started;
                std::chrono::steady_clock::time_point deadline;
                fs::path dir;
            };

            // A result carrying only the entry's index, id and name; it is the base for both
            // reported and unreported outcomes.
            static TestResult Skeleton(const TestEntry& e)
            {
                TestResult r;
                r.index = e.index;
                r.id = e.id;
                r.name = e.name;
                return r;
            }

            // Each slot gets runDir/slot, with a tmp subdirectory that is both the child's working
            // directory and its temporary directory, plus a result file beside tmp. The child gets
            // entry.index rather than slot, because after shuffling the two differ and the child
            // looks the entry up in its own unshuffled list.
            void start(std::size_t slot, const TestEntry& entry, std::vector<TestResult>& results,
                       std::vector<bool>& done)
            {
                fs::path dir = fs::path(runDir) / std::to_string(slot);
                fs::path tmp = dir / "tmp";
                std::error_code ec;
                fs::create_directories(tmp, ec);
                std::vector<std::string> args{"--child-index", std::to_string(entry.index), "--child-result",
                                              (dir / "result").string()};
                if (options.noFramework)
                    args.push_back("--no-framework");
                args.push_back(module);
                std::string error;
                // If creating the directories fails, StartChild is skipped and the filesystem
                // error message is reported instead.
                long child = ec ? -1 : StartChild(self, args, tmp.string(), tmp.string(), error);
                if (child < 0)
                {
                    results[slot] = Skeleton(entry);
                    results[slot].abnormalEnd = "could not start the test process: " + (ec ? ec.message() : error);
                    done[slot] = true;
                    return;
                }
                auto now = std::chrono::steady_clock::now();
                // A timeout of 0 or less gives the maximum time point, so that child never times
                // out; otherwise 2.5 becomes now plus 2.5 s converted to steady_clock ticks.
                auto deadline = options.timeoutSeconds > 0
                                    ? now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(options.timeoutSeconds))
                                    : std::chrono::steady_clock::time_point::max();
                running.emplace(child, Running{slot, &entry, now, deadline, dir});
            }

            // Waits until the earliest deadline among running children. If a child ends first,
            // only that one is finished. Otherwise every child whose deadline has passed is
            // killed, reaped with WaitForChild and finished as timed out.
            void waitForOne(std::vector<TestResult>& results, std::vector<bool>& done)
            {
                std::vector<long> pids;
                auto earliest = std::chrono::steady_clock::time_point::max();
                for (const auto& [pid, r] : running)
                {
                    pids.push_back(pid);
                    // Without a timeout every deadline is the maximum, so the wait lasts until
                    // some child ends.
                    earliest = std::min(earliest, r.deadline);
                }
                auto ended = WaitForAnyChild(pids, earliest);
                if (ended)
                {
                    finish(ended->first, ended->second, false, results, done);
                    return;
                }
                auto now = std::chrono::steady_clock::now();
                for (auto it = running.begin(); it != running.end();)
                {
                    long pid = it->first;
                    // The iterator moves on before finish erases pid from running, so the loop
                    // never steps from an erased element.
                    ++it;
                    if (running.at(pid).deadline <= now)
                    {
                        KillChild(pid);
                        finish(pid, WaitForChild(pid), true, results, done);
                    }
                }
            }

            // The child's result file decides whether it reported anything; a missing, empty or
            // malformed file counts as unreported. The reason is chosen in this order: a timeout
            // (which replaces any reported reason), a signal, a plain exit without a report (even
            // with status 0), then a start failure. A child that exited after reporting keeps
            // whatever abnormal line it wrote itself.
            void finish(long pid, const ChildOutcome& outcome, bool timedOut, std::vector<TestResult>& results,
                        std::vector<bool>& done)
            {
                // The entry is copied out before it is erased, because r is still used below.
                Running r = running.at(pid);
                running.erase(pid);
                TestResult result = Skeleton(*r.entry);
                std::string text = ReadWholeFile((r.dir / "result").string());
                // ParseResult may fill result partway before rejecting the text; clearing checks
                // stops a half-read report from counting. The time then comes from the parent's
                // own clock.
                bool reported = !text.empty() && ParseResult(text, result);
                if (!reported)
                {
                    result.checks.clear();
                    result.seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
                }
                if (timedOut)
                {
                    std::ostringstream m;
                    m << "timed out after " << options.timeoutSeconds << " s";
                    result.abnormalEnd = m.str();
                }
                else if (outcome.kind == ChildOutcome::Kind::Signalled)
                {
                    // The detail text is the signal name supplied by ChildOutcome; the suffix is
                    // added only when no report was read.
                    result.abnormalEnd = "crashed with signal " + std::to_string(outcome.code) + " (" +
                                         outcome.detail + ")" + (reported ? "" : " before reporting its checks");
                }
                else if (outcome.kind == ChildOutcome::Kind::Exited && !reported)
                {
                    result.abnormalEnd = "ended the process with exit status " + std::to_string(outcome.code) +
                                         " before reporting its checks";
                }
                else if (outcome.kind == ChildOutcome::Kind::FailedToStart)
                {
                    result.abnormalEnd = "test process failed: " + outcome.detail;
                }
                // Leftovers are listed before the slot directory is removed; the names are
                // relative to tmp.
                result.leftovers = ListTree(r.dir / "tmp");
                std::error_code ec;
                fs::remove_all(r.dir, ec);
                results[r.slot] = std::move(result);
                done[r.slot] = true;
            }

            const Options& options;
            std::string self;
            std::string module;
            // Set at the start of run and shared by start, finish's paths and the final cleanup.
            std::string runDir;
            // Maps each child handle to its bookkeeping; iteration follows handle order, not slot
            // order.
            std::map<long, Running> running;
        };

        // Child mode: runs only the entry at the flattened index the parent passed and writes the
        // serialized result to the named file. Returns 2 for an index out of range or a failed
        // write and 0 otherwise, because test failures travel in the file, not in the exit status.
        int RunChild(const Options& o, const std::vector<TestEntry>& all, Framework* framework)
        {
            if (*o.childIndex >= all.size())
                return 2;
            TestResult r = RunInProcess(all[*o.childIndex], framework);
            return WriteWholeFile(o.childResultFile, SerializeResult(r)) ? 0 : 2;
        }
    }

    // Returns 0 when nothing failed, including help, version and listing; 1 when any result
    // failed; 2 for usage, loading, suite-creation or report-writing errors; in child mode,
    // RunChild's code.
    int RunMain(int argc, char** argv)
    {
        std::string error;
        auto parsed = ParseOptions(argc, argv, error);
        const char* program = argc > 0 ? argv[0] : "ut-runner";
        if (!parsed)
        {
            std::cerr << "ut-runner: " << error << "\n" << UsageText(program);
            return 2;
        }
        const Options& o = *parsed;
        if (o.help)
        {
            std::cout << UsageText(program);
            return 0;
        }
        if (o.version)
        {
            std::cout << "ut-runner " UT_RUNNER_VERSION "\n";
            return 0;
        }

        std::error_code ec;
        // The module path is made absolute because each child runs with its own tmp directory as
        // its working directory.
        const std::string module = fs::absolute(o.modulePath, ec).string();
        if (!fs::exists(module, ec))
        {
            std::cerr << "ut-runner: no module at " << o.modulePath << "\n";
            return 2;
        }
        DynamicLibrary library;
        if (!library.open(module))
        {
            std::cerr << "ut-runner: cannot load " << o.modulePath << ": " << library.error() << "\n";
            return 2;
        }
        // A null symbol converts to a null function pointer, which is how a module without the
        // export is detected.
        auto getTestSuite = reinterpret_cast<GetTestSuiteFunction>(library.symbol("getTestSuite"));
        if (!getTestSuite)
        {
            std::cerr << "ut-runner: " << o.modulePath << " does not export getTestSuite\n";
            return 2;
        }
        std::unique_ptr<TestSuite> suite;
        try
        {
            suite.reset(getTestSuite());
        }
        catch (...)
        {
            // This must be called inside the catch block, because DescribeCurrentException
            // rethrows the exception being handled.
            std::cerr << "ut-runner: getTestSuite threw " << DescribeCurrentException() << "\n";
            return 2;
        }
        if (!suite)
        {
            std::cerr << "ut-runner: getTestSuite returned no suite\n";
            return 2;
        }

        // Collected before the child-mode branch, so a child's index refers to the same flattened
        // order the parent used.
        const std::vector<TestEntry> all = CollectTestCases(*suite);
        const std::string cwd = fs::current_path(ec).string();
        Framework framework(CString(module.c_str()), CString(cwd.c_str()));
        // With noFramework every test gets a null framework, both in process and in children,
        // which are passed --no-framework.
        Framework* frameworkToUse = o.noFramework ? nullptr : &framework;

        if (o.childIndex)
            return RunChild(o, all, frameworkToUse);

        TestFilter filter(o.filter);
        std::vector<const TestEntry*> selected;
        for (const auto& e : all)
            if (filter.selects(e.id, e.name))
                selected.push_back(&e);

        if (o.list)
        {
            for (const auto* e : selected)
                std::cout << e->id << "\t" << e->name << "\n";
            return 0;
        }

        // Seeded once before the iterations, so each repeat gets a new permutation, and running
        // again with the same printed seed reproduces the whole sequence.
        std::mt19937 random;
        if (o.shuffle)
        {
            unsigned seed = o.seed ? *o.seed : std::random_device{}();
            std::cout << "Shuffling with seed " << seed << "\n";
            random.seed(seed);
        }

        std::vector<TestResult> allResults;
        const std::string self = SelfExecutablePath(program);
        for (int iteration = 1; iteration <= o.repeat; ++iteration)
        {
            if (o.repeat > 1)
                std::cout << "Iteration " << iteration << " of " << o.repeat << "\n";
            std::vector<const TestEntry*> order = selected;
            if (o.shuffle)
                std::shuffle(order.begin(), order.end(), random);
            if (o.isolate)
            {
                // A fresh IsolatedRun each iteration gives each iteration its own run directory.
                IsolatedRun isolated(o, self, module);
                auto results = isolated.run(order);
                allResults.insert(allResults.end(), results.begin(), results.end());
            }
            else
            {
                for (const auto* e : order)
                {
                    allResults.push_back(RunInProcess(*e, frameworkToUse));
                    PrintResult(allResults.back(), o.verbose);
                }
            }
        }

        // Counts cover every iteration, so a test that fails in any single repeat makes the status
        // 1.
        std::size_t passed = 0, failed = 0, skipped = 0;
        for (const auto& r : allResults)
        {
            switch (r.status())
            {
            case TestStatus::Passed: ++passed; break;
            case TestStatus::Failed: ++failed; break;
            case TestStatus::Skipped: ++skipped; break;
            }
        }
        std::cout << passed << " passed, " << failed << " failed, " << skipped << " skipped" << std::endl;

        int status = failed > 0 ? 1 : 0;
        if (!o.junitPath.empty())
        {
            // The suite name is the module's file name without its extension, so "tests/libfoo.so"
            // becomes "libfoo".
            std::string suiteName = fs::path(o.modulePath).stem().string();
            if (!WriteJUnitReport(o.junitPath, suiteName, allResults, error))
            {
                std::cerr << "ut-runner: " << error << "\n";
                // A failed report write replaces status 1 with 2.
                status = 2;
            }
        }
        // The suite's test cases were built by the module: free them while it is loaded.
        suite.reset();
        return status;
    }
}
