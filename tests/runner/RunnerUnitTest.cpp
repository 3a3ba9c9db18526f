// The runner's parts that need no process: globbing, filters, options and
// the result format passed between processes.
#include "Glob.h"
#include "Options.h"
#include "SuiteRunner.h"

#include <gtest/gtest.h>

using namespace utb;

TEST(Glob, MatchesStarsAndQuestionMarks)
{
    struct Case { const char* pattern; const char* text; bool match; };
    const Case cases[] = {
        {"abc", "abc", true},      {"abc", "abcd", false},   {"*", "", true},
        {"*", "anything", true},   {"a*c", "abbbc", true},   {"a*c", "abbb", false},
        {"?", "", false},          {"a?c", "abc", true},     {"*Css*", "CCssParserLoadTest", true},
        {"**a", "bbba", true},     {"*a*b*c", "xaybzc", true}, {"*a*b*c", "xaybz", false},
        {"", "", true},            {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

TEST(Glob, LongInputsStayFast)
{
    // A backtracking matcher without memory would take exponential time here.
    std::string text(5000, 'a');
    // The text holds no 'b', so false is the only right answer; the seven stars are what make the
    // number of possible splits grow with the text length.
    EXPECT_FALSE(GlobMatch("*a*a*a*a*a*a*a*b", text));
}

TEST(TestFilterSpec, PositiveAndNegativePatterns)
{
    // A default-constructed filter has no patterns and selects every test.
    TestFilter all;
    EXPECT_TRUE(all.selects("CX", "x"));
    // Patterns are separated by ':' and a leading '-' marks an exclusion. A pattern may match the
    // class name ("CCss*") or the test name ("Name one"), and one exclusion match overrides an
    // inclusion, as the Width case shows.
    TestFilter f("CCss*:Name one:-*Width*");
    EXPECT_TRUE(f.selects("CCssParserLoadTest", "load"));
    EXPECT_FALSE(f.selects("CCssParserGetWidthTest", "width"));
    EXPECT_TRUE(f.selects("COther", "Name one"));
    EXPECT_FALSE(f.selects("COther", "Name two"));
    // With only exclusions, every test they do not match is selected.
    TestFilter onlyNegative("-CSlow*");
    EXPECT_TRUE(onlyNegative.selects("CFast", "fast"));
    EXPECT_FALSE(onlyNegative.selects("CSlowOne", "slow"));
}

TEST(RunnerOptions, ParsesFlagsAndRejectsBadValues)
{
    std::string error;
    // Values come either as "--flag=value" or as the next argument, and the one argument that is
    // not a flag is the module path.
    const char* good[] = {"ut-runner", "--filter=A*", "--isolate", "--jobs", "3", "--timeout", "1.5",
                          "--repeat", "2", "--junit", "r.xml", "--seed=5", "--shuffle", "m.so"};
    auto o = ParseOptions(static_cast<int>(std::size(good)), good, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->filter, "A*");
    EXPECT_TRUE(o->isolate);
    EXPECT_EQ(o->jobs, 3u);
    EXPECT_DOUBLE_EQ(o->timeoutSeconds, 1.5);
    EXPECT_EQ(o->repeat, 2);
    EXPECT_EQ(o->junitPath, "r.xml");
    EXPECT_EQ(o->seed, 5u);
    EXPECT_EQ(o->modulePath, "m.so");

    // In order, these lines have no module, a non-numeric repeat, a negative timeout, a flag with
    // no value, two modules and an unknown flag.
    const std::vector<std::vector<const char*>> bad = {
        {"ut-runner"},
        {"ut-runner", "--repeat", "x", "m.so"},
        {"ut-runner", "--timeout", "-1", "--isolate", "m.so"},
        {"ut-runner", "--filter"},
        {"ut-runner", "a.so", "b.so"},
        {"ut-runner", "--bogus", "m.so"},
    };
    for (const auto& args : bad)
    {
        // Cleared so that the emptiness check after each call reflects only that call.
        error.clear();
        EXPECT_FALSE(ParseOptions(static_cast<int>(args.size()), args.data(), error)) << args.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ResultFormat, RoundTripsMessagesWithAnyCharacters)
{
    TestResult r;
    r.seconds = 0.25;
    // The messages include an empty one, a tab, a newline and a backslash, and each must come back
    // unchanged.
    r.checks = {{true, "plain"}, {false, ""}, {false, "tab\there\nnew line \\ backslash"}};
    r.abnormalEnd = "exception escaped run: std::runtime_error: a\nb";
    TestResult back;
    ASSERT_TRUE(ParseResult(SerializeResult(r), back));
    ASSERT_EQ(back.checks.size(), 3u);
    EXPECT_EQ(back.checks[2].message, r.checks[2].message);
    EXPECT_FALSE(back.checks[1].passed);
    EXPECT_EQ(back.abnormalEnd, r.abnormalEnd);
    // One failed check plus an abnormal end gives Failed, even though the first check passed.
    EXPECT_EQ(back.status(), TestStatus::Failed);

    TestResult truncated;
    std::string text = SerializeResult(r);
    // Cutting off the last four characters must make parsing fail rather than return a partial
    // result.
    EXPECT_FALSE(ParseResult(text.substr(0, text.size() - 4), truncated)) << "a result without its end is rejected";
}
