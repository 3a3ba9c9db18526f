/*
 * Parses the runner's command line into Options and holds its usage text. Each option may be
 * written as --flag value or --flag=value. Values are checked as they are read, and the first bad
 * one ends the parse with error set and nullopt. Module and option combinations are checked after
 * the loop. --child-index and --child-result are accepted but not listed in the usage text.
 */
#include "Options.h"

#include <charconv>

namespace utb
{
    namespace
    {
        template <typename T>
        bool ParseNumber(const std::string& text, T& out)
        {
            // The whole text must be used. "12x", an empty string and " 3" all fail, because
            // from_chars takes no leading space or '+'.
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
            return ec == std::errc() && ptr == text.data() + text.size();
        }

        bool ParseSeconds(const std::string& text, double& out)
        {
            try
            {
                std::size_t used = 0;
                // stod throws on text that is not a number or is out of range, and that is caught
                // as false. All of the text must be used and the value must not be negative, so
                // "2.5" passes, "2s" fails with used 1, and "0" passes.
                out = std::stod(text, &used);
                return used == text.size() && out >= 0;
            }
            catch (...)
            {
                return false;
            }
        }
    }

    std::string UsageText(const char* program)
    {
        return std::string("Usage: ") + program + " [options] MODULE\n"
               "Loads a test module that exports getTestSuite and runs its test cases.\n"
               "\n"
               "  --list               print the ids and names of the test cases, in suite order\n"
               "  --filter PATTERN     run only matching test cases: globs (* and ?) on id or name,\n"
               "                       several joined by ':', a leading '-' excludes\n"
               "  --junit FILE         also write the results as JUnit XML to FILE\n"
               "  --no-framework       run the test cases without a Framework\n"
               "  --repeat N           run the selected test cases N times\n"
               "  --shuffle            run them in random order\n"
               "  --seed N             the random order's seed; without it one is chosen and printed\n"
               "  --isolate            run each test case in a child process with a temporary\n"
               "                       directory of its own; a crash becomes its failure\n"
               "  --timeout S          with --isolate: a test case running longer than S seconds fails\n"
               "  --jobs N             with --isolate: run N test cases at a time\n"
               "  --verbose            also print every passed check\n"
               "  --help               print this text\n"
               "  --version            print the runner's version\n"
               "\n"
               "Exit status: 0 when no test case failed, 1 when one did, 2 on a usage or load error.\n";
    }

    std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error)
    {
        Options o;
        // Takes the next argument and advances i past it, so that argument is not read as an
        // option or a module. A value that begins with '-' is taken as it is, as in --filter
        // -slow.
        auto needValue = [&](int& i, const char* flag, std::string& value) {
            if (i + 1 >= argc)
            {
                error = std::string(flag) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        for (int i = 1; i < argc; ++i)
        {
            std::string arg = argv[i];
            std::string value;
            // Accept --flag=value as well as --flag value.
            bool hasInline = false;
            // Only arguments beginning with "--" are split at '='. So "-j=4" is reported as an
            // unknown option, and "--list=x" sets list and ignores x.
            if (arg.rfind("--", 0) == 0)
            {
                auto eq = arg.find('=');
                if (eq != std::string::npos)
                {
                    value = arg.substr(eq + 1);
                    arg = arg.substr(0, eq);
                    hasInline = true;
                }
            }
            auto takeValue = [&](const char* flag) {
                return hasInline || needValue(i, flag, value);
            };

            // Flags may repeat. For options with values, the last one given wins.
            if (arg == "--help" || arg == "-h") o.help = true;
            else if (arg == "--version") o.version = true;
            else if (arg == "--list") o.list = true;
            else if (arg == "--no-framework") o.noFramework = true;
            else if (arg == "--isolate") o.isolate = true;
            else if (arg == "--shuffle") o.shuffle = true;
            else if (arg == "--verbose" || arg == "-v") o.verbose = true;
            else if (arg == "--filter")
            {
                if (!takeValue("--filter")) return std::nullopt;
                o.filter = value;
            }
            else if (arg == "--junit")
            {
                if (!takeValue("--junit")) return std::nullopt;
                // --junit= with nothing after it is rejected here, whereas an empty --filter value
                // is kept.
                if (value.empty()) { error = "--junit needs a file name"; return std::nullopt; }
                o.junitPath = value;
            }
            else if (arg == "--repeat")
            {
                if (!takeValue("--repeat")) return std::nullopt;
                if (!ParseNumber(value, o.repeat) || o.repeat < 1)
                {
                    error = "--repeat needs a positive number, not '" + value + "'";
                    return std::nullopt;
                }
            }
            else if (arg == "--jobs" || arg == "-j")
            {
                if (!takeValue("--jobs")) return std::nullopt;
                if (!ParseNumber(value, o.jobs) || o.jobs < 1)
                {
                    error = "--jobs needs a positive number, not '" + value + "'";
                    return std::nullopt;
                }
            }
            else if (arg == "--timeout")
            {
                if (!takeValue("--timeout")) return std::nullopt;
                if (!ParseSeconds(value, o.timeoutSeconds))
                {
                    error = "--timeout needs a number of seconds, not '" + value + "'";
                    return std::nullopt;
                }
            }
            else if (arg == "--seed")
            {
                if (!takeValue("--seed")) return std::nullopt;
                unsigned seed = 0;
                if (!ParseNumber(value, seed))
                {
                    error = "--seed needs a number, not '" + value + "'";
                    return std::nullopt;
                }
                // seed is set only when given, so its absence stays visible to the caller.
                o.seed = seed;
            }
            else if (arg == "--child-index")
            {
                if (!takeValue("--child-index")) return std::nullopt;
                std::size_t index = 0;
                if (!ParseNumber(value, index)) { error = "bad --child-index"; return std::nullopt; }
                o.childIndex = index;
            }
            else if (arg == "--child-result")
            {
                if (!takeValue("--child-result")) return std::nullopt;
                o.childResultFile = value;
            }
            else if (arg.size() > 1 && arg[0] == '-')
            {
                error = "unknown option " + arg;
                return std::nullopt;
            }
            else if (o.modulePath.empty())
            {
                o.modulePath = arg;
            }
            else
            {
                error = "only one module may be given (got '" + o.modulePath + "' and '" + arg + "')";
                return std::nullopt;
            }
        }
        // Help and version are returned before the module check, so "--help" alone succeeds.
        // Errors found in the loop have already failed by then.
        if (o.help || o.version)
            return o;
        if (o.modulePath.empty())
        {
            error = "no module given";
            return std::nullopt;
        }
        // A timeout of 0 passes this check without --isolate; only a positive timeout or more than
        // one job needs it.
        if ((o.jobs > 1 || o.timeoutSeconds > 0) && !o.isolate)
        {
            error = "--jobs and --timeout need --isolate";
            return std::nullopt;
        }
        return o;
    }
}
