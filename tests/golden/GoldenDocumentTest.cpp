// Every golden document of documents.txt, converted through the public API
// and compared with its reviewed dump in expected/. With GOLDEN_UPDATE=1 the
// dumps are rewritten instead (tests/golden/regenerate.sh), for review.
#include "GoldenDump.h"

#include "converter/TempDirectory.h"
#include "htmltoip/UnitsFile.h"
#include "platform/PathText.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;
    using HtmlToIp::detail::platform::WideFromPath;

    const fs::path kGoldenDirectory = GOLDEN_DIRECTORY;
    const fs::path kFixtures = kGoldenDirectory / "fixtures";
    const fs::path kExpected = kGoldenDirectory / "expected";

    struct GoldenDocument
    {
        std::string name;       // expected/<name>.json
        std::string html;       // relative to fixtures/
        std::string styleSheet; // relative to fixtures/, empty for none
        std::string units;      // relative to fixtures/, empty for none
    };

    void PrintTo(const GoldenDocument& document, std::ostream* out) { *out << document.name; }

    std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // documents.txt: one document a line, "name html style-sheet units", "-" for none.
    std::vector<GoldenDocument> ListedDocuments()
    {
        std::vector<GoldenDocument> documents;
        std::istringstream lines(ReadFile(kGoldenDirectory / "documents.txt"));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream fields(line);
            GoldenDocument d;
            if (!(fields >> d.name) || d.name[0] == '#')
                continue;
            fields >> d.html >> d.styleSheet >> d.units;
            for (std::string* optional : {&d.styleSheet, &d.units})
                if (*optional == "-")
                    optional->clear();
            documents.push_back(d);
        }
        return documents;
    }

    // Where regenerate.sh wants the pictures for review; empty otherwise.
    fs::path PicturesDirectory()
    {
        const char* directory = std::getenv("GOLDEN_PICTURES");
        return directory ? fs::path(directory) : fs::path();
    }

    bool Updating()
    {
        const char* update = std::getenv("GOLDEN_UPDATE");
        return update && std::string(update) == "1";
    }

    class GoldenDocumentTest : public ::testing::TestWithParam<GoldenDocument>
    {
    };

    TEST_P(GoldenDocumentTest, MatchesReviewedDump)
    {
        const GoldenDocument& document = GetParam();
        ASSERT_TRUE(fs::is_regular_file(kFixtures / document.html)) << document.html;

        HtmlToIp::UnitMappings mappings;
        if (!document.units.empty())
        {
            std::ifstream units(kFixtures / document.units);
            std::string error;
            ASSERT_TRUE(units && htmltoip_tool::ReadUnitsFile(units, mappings, error)) << document.units << error;
        }

        TempDirectory output;
        const fs::path ipFile = output / (document.name + ".ip");
        // The style sheet is handed over as the fixture names it, even when
        // that path does not exist: that is one of the forms under test.
        const std::wstring styleSheet = document.styleSheet.empty() ? L"" : WideFromPath(kFixtures / document.styleSheet);
        std::string actual;
        {
            HtmlToIp::HtmlToIpConverter converter(styleSheet);
            if (!document.units.empty())
                converter.SetUnitMappings(mappings);
            const std::wstring result = converter.Convert(WideFromPath(kFixtures / document.html), WideFromPath(ipFile));
            actual = Golden::DumpDocument(ipFile, result, PicturesDirectory());
        }
        // Messages that name a fixture file name it wherever this tree lies.
        const std::string fixturesPath = kFixtures.string();
        for (auto at = actual.find(fixturesPath); at != std::string::npos; at = actual.find(fixturesPath, at))
            actual.replace(at, fixturesPath.size(), "(fixtures)");

        const fs::path expectedFile = kExpected / (document.name + ".json");
        if (Updating())
        {
            std::ofstream(expectedFile, std::ios::binary) << actual;
            return;
        }
        ASSERT_TRUE(fs::exists(expectedFile))
            << expectedFile << " is missing: run tests/golden/regenerate.sh and review what it writes";
        EXPECT_EQ(ReadFile(expectedFile), actual)
            << "the conversion of " << document.html << " changed; if the change is intended, run "
            << "tests/golden/regenerate.sh and review the diff line by line before committing it";
    }

    INSTANTIATE_TEST_SUITE_P(Golden, GoldenDocumentTest, ::testing::ValuesIn(ListedDocuments()),
                             [](const auto& info) {
                                 std::string name = info.param.name;
                                 for (char& c : name)
                                     if (!std::isalnum(static_cast<unsigned char>(c)))
                                         c = '_';
                                 return name;
                             });

    // Nothing goes unreviewed or stale: every fixture page is listed, every
    // listed document has its dump, every dump belongs to a listed document.
    TEST(GoldenDocumentList, MatchesTheFixturesAndTheDumps)
    {
        std::set<std::string> listedHtml, listedNames;
        for (const auto& d : ListedDocuments())
        {
            listedHtml.insert(d.html);
            EXPECT_TRUE(listedNames.insert(d.name).second) << "listed twice: " << d.name;
        }
        for (const auto& entry : fs::directory_iterator(kFixtures))
        {
            if (entry.path().extension() == ".html")
            {
                EXPECT_TRUE(listedHtml.count(entry.path().filename().string()))
                    << entry.path().filename() << " is in no line of documents.txt";
            }
        }
        if (Updating())
            return;
        for (const auto& name : listedNames)
            EXPECT_TRUE(fs::exists(kExpected / (name + ".json"))) << "no expected dump for " << name;
        for (const auto& entry : fs::directory_iterator(kExpected))
            EXPECT_TRUE(listedNames.count(entry.path().stem().string()))
                << entry.path().filename() << " belongs to no document of documents.txt";
    }
}
