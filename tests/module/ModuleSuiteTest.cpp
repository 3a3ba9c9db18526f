// The test module's entry point and suite, checked from outside as a runner
// sees them: the suite's order and descriptions against the table of test
// cases, independent suites per call, the framework requirement of the two
// tests that ask for one, and the module's exported symbols.
#include "Platform.h"
#include "SuiteRunner.h"

#include <UnitTestBase/UnitTestBase.h>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#include <cxxabi.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // One row of the expected-suite table. id is compared with the demangled dynamic type of the
    // test case, and name and unit with its description.
    struct ExpectedCase
    {
        int position;  // 1-based place in the suite
        std::string id, name, unit;
    };

    // Reads the tab-separated table at EXPECTED_SUITE_PATH into rows, in file order. If the file
    // cannot be opened the result is empty, and the size check of 113 in the first test then
    // reports it.
    std::vector<ExpectedCase> LoadExpected()
    {
        std::vector<ExpectedCase> cases;
        std::ifstream in(EXPECTED_SUITE_PATH);
        for (std::string line; std::getline(in, line);)
        {
            // Blank lines and lines starting with '#' are skipped.
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> fields;
            std::istringstream s(line);
            for (std::string f; std::getline(s, f, '\t');)
                fields.push_back(f);
            // Lines without exactly four fields are dropped silently. std::stoi throws if the
            // first field does not start with a number.
            if (fields.size() == 4)
                cases.push_back({std::stoi(fields[0]), fields[1], fields[2], fields[3]});
        }
        return cases;
    }

    // Opens the module once for the whole fixture. Every test calls the entry point through the
    // shared function pointer, which points into the open library.
    class ModuleSuite : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            library = new utb::DynamicLibrary();
            // The streamed error text says why the module did not load.
            ASSERT_TRUE(library->open(MODULE_PATH)) << library->error();
            // The entry point is looked up by its undecorated name, which the export test also
            // requires.
            getTestSuite = reinterpret_cast<GetTestSuiteFunction>(library->symbol("getTestSuite"));
            ASSERT_NE(getTestSuite, nullptr);
        }

        static utb::DynamicLibrary* library;
        static GetTestSuiteFunction getTestSuite;
    };

#if defined(_WIN32)
    // The names in a DLL's export table, demangled as "nm -C" prints them.
    std::set<std::string> ExportedNames(const char* path)
    {
        std::set<std::string> names;
        // Loading maps the DLL, and the returned handle is the image's base address, so header
        // offsets and relative addresses are added to it directly.
        const HMODULE module = LoadLibraryA(path);
        if (!module)
            return names;
        const auto* base = reinterpret_cast<const unsigned char*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        // e_lfanew is the offset of the NT headers from the start of the image.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        // A DLL without an export directory yields an empty set.
        if (directory.Size != 0)
        {
            const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
            const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
            // Only exports that have names are walked; exports by ordinal alone are not listed.
            for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            {
                const char* name = reinterpret_cast<const char*>(base + nameOffsets[i]);
                int status = 0;
                // __cxa_demangle returns a malloc'd buffer and status 0 on success. A plain C name
                // such as getTestSuite does not demangle and is kept as exported, and std::free
                // accepts the null result.
                char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
                names.insert(status == 0 && demangled ? demangled : name);
                std::free(demangled);
            }
        }
        // The set holds its own strings, so the module can be unloaded before returning.
        FreeLibrary(module);
        return names;
    }
#else
    // The defined dynamic symbols of a shared object, demangled.
    std::set<std::string> ExportedNames(const char* path)
    {
        std::set<std::string> names;
        // nm -D lists dynamic symbols, -C demangles them, and --defined-only drops the ones the
        // object imports.
        FILE* pipe = popen(("nm -D -C --defined-only '" + std::string(path) + "'").c_str(), "r");
        if (!pipe)
            return names;
        char line[4096];
        while (fgets(line, sizeof line, pipe))
        {
            std::string text(line);
            // The trailing newline and carriage return are stripped so they do not end up in the
            // name.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            // "<address> <type> <name>"; the name may contain blanks.
            auto first = text.find(' ');
            // The name starts after the second blank. For "0000000000001130 T getTestSuite", first
            // is 16 and second is 18, so the name is getTestSuite. Lines with fewer than two
            // blanks are skipped.
            auto second = first == std::string::npos ? first : text.find(' ', first + 1);
            if (second != std::string::npos)
                names.insert(text.substr(second + 1));
        }
        pclose(pipe);
        return names;
    }
#endif

    // Both statics start null and are set in SetUpTestSuite before any test body runs.
    utb::DynamicLibrary* ModuleSuite::library = nullptr;
    GetTestSuiteFunction ModuleSuite::getTestSuite = nullptr;
}

// Walks the suite in step with the table: table position i+1 is suite index i.
TEST_F(ModuleSuite, HoldsEveryTestCaseOfTheTableInOrderWithItsDescription)
{
    const auto expected = LoadExpected();
    // Requiring 113 rows up front makes an unread or short table fail here rather than pass with
    // fewer comparisons.
    ASSERT_EQ(expected.size(), 113u);
    // The suite that getTestSuite returns is owned here and deleted when the test ends.
    std::unique_ptr<TestSuite> suite(getTestSuite());
    ASSERT_TRUE(suite);
    ASSERT_EQ(suite->getSize(), 113u);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        auto* testCase = dynamic_cast<TestCase*>(suite->getAt(i));
        ASSERT_NE(testCase, nullptr) << "position " << expected[i].position;
        // typeid on the dereferenced pointer gives the dynamic type, since TestCase is
        // polymorphic, as the dynamic_cast above requires.
        EXPECT_EQ(utb::DemangleTypeName(typeid(*testCase)), expected[i].id) << "position " << expected[i].position;
        const Description* d = testCase->getDescription();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getTestName().ToUtf8(), expected[i].name) << expected[i].id;
        EXPECT_EQ(d->getTestedUnit().ToUtf8(), expected[i].unit) << expected[i].id;
        EXPECT_EQ(d->getKindOfTest().ToUtf8(), "Unit test") << expected[i].id;
        EXPECT_EQ(testCase->getAssert(), nullptr) << "the runner sets the Assert, not the module";
        EXPECT_EQ(testCase->getFramework(), nullptr);
    }
    const std::string source = suite->GetSourceFilename().ToUtf8();
    // Only a substring is required, so the source name may carry a directory.
    EXPECT_NE(source.find("UT_HtmlToIpConverter.cpp"), std::string::npos) << source;
}

// Two calls must give two suites whose test-case pointers do not overlap. Deleting the first must
// then leave the second usable.
TEST_F(ModuleSuite, EachCallBuildsAnIndependentSuite)
{
    std::unique_ptr<TestSuite> first(getTestSuite());
    std::unique_ptr<TestSuite> second(getTestSuite());
    ASSERT_NE(first.get(), second.get());
    std::set<::Test*> firstCases;
    for (std::uint64_t i = 0; i < first->getSize(); ++i)
        firstCases.insert(first->getAt(i));
    for (std::uint64_t i = 0; i < second->getSize(); ++i)
        EXPECT_EQ(firstCases.count(second->getAt(i)), 0u) << "test case " << i << " is shared";

    // Destroying the first suite before running a case from the second would expose any case or
    // state the two shared.
    first.reset();
    // The second suite still works: its descriptions read back and a test runs.
    auto cases = utb::CollectTestCases(*second);
    ASSERT_EQ(cases.size(), 113u);
    // Index 100 is position 101 of the table.
    EXPECT_EQ(cases[100].id, "CIpParagraphStructureTest");
    EXPECT_EQ(cases[100].name, "IpParagraph data structure");
    // A null framework is passed. This case must still pass with four checks, unlike the two cases
    // in the next test.
    auto result = utb::RunInProcess(cases[100], nullptr);
    EXPECT_EQ(result.status(), utb::TestStatus::Passed);
    EXPECT_EQ(result.checks.size(), 4u);
}

// Cases at indexes 2 and 3 need a framework. Run without one, each must record a single failing
// check with a fixed message.
TEST_F(ModuleSuite, TestsThatNeedTheFrameworkFailOnceWithoutOne)
{
    std::unique_ptr<TestSuite> suite(getTestSuite());
    auto cases = utb::CollectTestCases(*suite);
    // The scratch directory these cases would create under the temp folder; it must not appear
    // when they stop early.
    const fs::path scratch = fs::temp_directory_path() / "HtmlToIpConverter_UT";
    for (std::size_t index : {2u, 3u})
    {
        auto result = utb::RunInProcess(cases[index], nullptr);
        ASSERT_EQ(result.checks.size(), 1u) << cases[index].id;
        EXPECT_FALSE(result.checks[0].passed);
        EXPECT_EQ(result.checks[0].message, "Framework not available");
        EXPECT_FALSE(fs::exists(scratch)) << cases[index].id << " created its directory anyway";
    }
}

// The set must match exactly, so any extra exported symbol fails the test. Names are compared in
// nm -C spelling, which both ExportedNames variants produce.
TEST_F(ModuleSuite, ExportsTheEntryPointAndTheHeaderDefinedMembersOnly)
{
    // The entry point as an undecorated C name, and the parser members that
    // the library's headers define, compiled into the module itself.
    const std::set<std::string> expected = {
        "getTestSuite",
        "HtmlToIp::CssParser::CssParser(HtmlToIp::CssParser const&)",
        "HtmlToIp::CssParser::operator=(HtmlToIp::CssParser const&)",
        "HtmlToIp::PictureParser::PictureParser()",
        "HtmlToIp::PictureParser::PictureParser(HtmlToIp::PictureParser const&)",
        "HtmlToIp::PictureParser::PictureParser(HtmlToIp::PictureParser&&)",
        "HtmlToIp::PictureParser::~PictureParser()",
        "HtmlToIp::PictureParser::operator=(HtmlToIp::PictureParser const&)",
        "HtmlToIp::PictureParser::operator=(HtmlToIp::PictureParser&&)",
        "HtmlToIp::PictureParser::DPI",
        "HtmlToIp::LatexEquationParser::operator=(HtmlToIp::LatexEquationParser const&)",
        "HtmlToIp::LatexEquationParser::operator=(HtmlToIp::LatexEquationParser&&)",
        "HtmlToIp::TextParser::operator=(HtmlToIp::TextParser const&)",
        "HtmlToIp::TextParser::operator=(HtmlToIp::TextParser&&)",
    };
    EXPECT_EQ(ExportedNames(MODULE_PATH), expected);
}
