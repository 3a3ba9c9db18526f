// The converter from HTML files to IP documents, read back with the reader.
#include <HtmlToIp/HtmlToIpConverter.h>
#include <HtmlToIp/LatexEquationParser.h>
#include <HtmlToIp/TableParser.h>
#include <HtmlToIp/TextParser.h>

#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include "common/Unicode.h"
#include "platform/PathText.h"

#include <cstring>
#include <functional>

using namespace store_test;
namespace fs = std::filesystem;

namespace
{
    void WriteText(const fs::path& path, const std::string& utf8)
    {
        // Creates any missing parent folders first, so nested test paths can be written in one
        // call.
        fs::create_directories(path.parent_path());
        WriteAll(path, utf8);
    }

    std::vector<Section> ReadSections(const fs::path& ip)
    {
        auto document = ReadIpDocument(ip);
        // An unreadable document fails the test with the reader's error text and gives no
        // sections.
        EXPECT_TRUE(document) << ToUtf8(document ? std::wstring() : ErrorText(document.error()));
        return document ? document->sections : std::vector<Section>{};
    }

    bool IsError(const std::wstring& text) { return text.find(L"Error") != std::wstring::npos; }

    // The plain text of IP inline markup, enough for comparisons here.
    std::wstring Plain(const std::wstring& ipText)
    {
        // Text in braces is dropped as markup, and a backslash keeps the next character as text.
        // For "a{b}x{/b}\{" the result is "ax{". A backslash as the very last character is kept as
        // it is.
        std::wstring out;
        bool inTag = false;
        for (std::size_t i = 0; i < ipText.size(); ++i)
        {
            const wchar_t c = ipText[i];
            if (c == L'\\' && i + 1 < ipText.size())
                out.push_back(ipText[++i]);
            else if (c == L'{')
                inTag = true;
            else if (c == L'}')
                inTag = false;
            else if (!inTag)
                out.push_back(c);
        }
        return out;
    }
}

TEST(HtmlToIpConverter, RoundTripKeepsEveryContentKindInOrder)
{
    TempDirectory dir;
    WriteText(dir / "page.html",
              "<html><head><title>T</title><style>p{}</style><script>var x = 'script text';</script></head><body>"
              "<h2>Heading two</h2>"
              "<p class=\"centered\">Intro with <b>bold</b> text</p>"
              "<ul><li>First</li><li>Second<ol start=\"3\"><li>Nested</li></ol></li></ul>"
              "<table><tr><th>H1</th><th>H2</th></tr><tr><td>a</td><td>b</td></tr></table>"
              "<p>Before <span class=\"latex\">E = mc^2</span> after</p>"
              "<img src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\" alt=\"Dot\"/>"
              "<br/>"
              "<div>Loose text in a div</div>"
              "<div hidden>Hidden text</div>"
              "</body></html>");
    // The converter is given the css folder and reads Styles/DocumentStyles.css beneath it.
    WriteText(dir / "css" / "Styles" / "DocumentStyles.css", ".centered { text-align: center; width: 50%; }");

    HtmlToIp::HtmlToIpConverter converter((dir / "css").wstring());
    ASSERT_EQ(converter.Convert((dir / "page.html").wstring(), (dir / "page.ip").wstring()), L"");

    const auto sections = ReadSections(dir / "page.ip");
    ASSERT_EQ(sections.size(), 1u);
    const auto& records = sections[0].records;
    EXPECT_EQ(sections[0].start.name, L"section_001");
    EXPECT_EQ(sections[0].end.name, L"section_001");

    // Maps each record to a short tag, so the whole sequence compares at once.
    std::vector<std::string> kinds;
    for (const auto& record : records)
        kinds.push_back(std::visit(
            [](const auto& r) -> std::string {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, ParagraphRecord>) return "p";
                else if constexpr (std::is_same_v<T, HeadingRecord>) return "h";
                else if constexpr (std::is_same_v<T, ListItemRecord>) return "li";
                else if constexpr (std::is_same_v<T, IpTable>) return "table";
                else if constexpr (std::is_same_v<T, IpPicture>) return "img";
                else if constexpr (std::is_same_v<T, IpLatexFormula>) return "formula";
                else return "br";
            },
            record));
    // The head content and the hidden div give nothing, and each list item is one record. The
    // latex span splits its paragraph into before, formula and after, and the br becomes a record
    // of its own.
    EXPECT_EQ(kinds, (std::vector<std::string>{"h", "p", "li", "li", "li", "table", "p", "formula", "p", "img",
                                               "br", "p"}));
    // Stops before indexing when the sequence differs, since the checks below rely on these
    // positions.
    if (kinds.size() != 12)
        return;

    const auto& heading = std::get<HeadingRecord>(records[0]);
    EXPECT_EQ(heading.level, 2);
    EXPECT_EQ(Plain(heading.text), L"Heading two");

    const auto& intro = std::get<ParagraphRecord>(records[1]);
    EXPECT_EQ(Plain(intro.paragraph.text), L"Intro with bold text");
    EXPECT_NE(intro.paragraph.text, Plain(intro.paragraph.text)); // the bold markup is kept
    // Alignment and width come from the .centered rule; 50% gives 50.0.
    EXPECT_EQ(intro.alignment, HtmlToIp::HorizontalAlignment::Center);
    EXPECT_EQ(intro.width, 50.0);

    const auto& first = std::get<ListItemRecord>(records[2]);
    const auto& nested = std::get<ListItemRecord>(records[4]);
    // An unordered item gets the bullet U+2022. The ordered list's start=3 makes its item "3.", at
    // depth 2.
    EXPECT_EQ(first.marker, L"\u2022");
    EXPECT_EQ(Plain(std::get<ListItemRecord>(records[3]).text), L"Second");
    EXPECT_EQ(nested.marker, L"3.");
    EXPECT_EQ(nested.depth, 2);
    EXPECT_EQ(Plain(nested.text), L"Nested");

    const auto& table = std::get<IpTable>(records[5]);
    // The th row is taken as the header, so only the data row remains in rows.
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], (std::vector<std::wstring>{L"a", L"b"}));

    EXPECT_EQ(Plain(std::get<ParagraphRecord>(records[6]).paragraph.text), L"Before");
    EXPECT_NE(std::get<IpLatexFormula>(records[7]).formula.find(L"mc^2"), std::wstring::npos);
    EXPECT_EQ(Plain(std::get<ParagraphRecord>(records[8]).paragraph.text), L"after");
    EXPECT_EQ(std::get<IpPicture>(records[9]).title, L"Dot");
    EXPECT_EQ(Plain(std::get<ParagraphRecord>(records[11]).paragraph.text), L"Loose text in a div");
}

TEST(HtmlToIpConverter, EachConversionAppendsANumberedSection)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    for (int i = 1; i <= 3; ++i)
        WriteText(dir / ("in" + std::to_string(i) + ".html"), "<p>Text " + std::to_string(i) + "</p>");
    {
        // Two conversions go through one converter and a third through another; the numbering
        // follows the document, giving section_001 to section_003.
        HtmlToIp::HtmlToIpConverter first(L"");
        EXPECT_EQ(first.Convert((dir / "in1.html").wstring(), ip.wstring()), L"");
        EXPECT_EQ(first.Convert((dir / "in2.html").wstring(), ip.wstring()), L"");
    }
    HtmlToIp::HtmlToIpConverter second(L"");
    EXPECT_EQ(second.Convert((dir / "in3.html").wstring(), ip.wstring()), L"");

    const auto sections = ReadSections(ip);
    ASSERT_EQ(sections.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sections[i].start.name, SectionName(static_cast<std::uint32_t>(i + 1)));
        ASSERT_EQ(sections[i].records.size(), 1u);
        EXPECT_EQ(Plain(std::get<ParagraphRecord>(sections[i].records[0]).paragraph.text),
                  L"Text " + std::to_wstring(i + 1));
    }
    // Besides the inputs, exactly the document and its two state files remain, and no temporary
    // file is left.
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"in1.html", "in2.html", "in3.html", "doc.ip", "doc.+BA_P",
                                                      "doc.+BH"}));
}

TEST(HtmlToIpConverter, BadPathsGiveErrorTextsAndWriteNothing)
{
    TempDirectory dir;
    WriteText(dir / "in.html", "<p>x</p>");
    WriteText(dir / "plain_file", "not a directory");
    fs::create_directories(dir / "a_directory.ip");
    const std::wstring in = (dir / "in.html").wstring();
    const std::wstring missing = (dir / "missing.html").wstring();
    // The cases are: a missing file, an empty path, a folder as input, an empty output path, an
    // output under a plain file, one under a missing folder, and a folder as output.
    struct Case
    {
        std::wstring html;
        std::wstring ip;
        std::wstring expected;
    } cases[] = {
        {missing, (dir / "out.ip").wstring(), L"Error: Could not open " + missing},
        {L"", (dir / "out.ip").wstring(), L"Error"},
        {dir.path().wstring(), (dir / "out.ip").wstring(), L"Error: Could not open "},
        {in, L"", L"Error"},
        {in, (dir / "plain_file" / "out.ip").wstring(), L"Error"},
        {in, (dir / "no_such_dir" / "out.ip").wstring(), L"Error"},
        {in, (dir / "a_directory.ip").wstring(), L"Error"},
    };
    HtmlToIp::HtmlToIpConverter converter(L"");
    // Snapshot of the folder: no case may create or change a file.
    const auto filesBefore = dir.FileNames();
    for (const auto& c : cases)
    {
        const std::wstring result = converter.Convert(c.html, c.ip);
        EXPECT_NE(result.find(c.expected), std::wstring::npos) << ToUtf8(c.html) << " -> " << ToUtf8(c.ip)
                                                               << ": " << ToUtf8(result);
    }
    EXPECT_EQ(dir.FileNames(), filesBefore);
    // An empty document path is an error for WriteEmptyIPs too.
    EXPECT_TRUE(IsError(converter.WriteEmptyIPs(L"")));
}

// Convert opens the document while it prepares the file: a file that then
// fails to convert must still leave the document as it was, unlocked, and
// the next file must append as if nothing had happened.
TEST(HtmlToIpConverter, AFileThatFailsToConvertLeavesAnExistingDocumentAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"a sound document", [](const fs::path&) {}},
        {"a document whose last section is damaged",
         [](const fs::path& ip) {
             std::string bytes = ReadAll(ip);
             // Flips a byte 20 from the end, inside the last section's bytes.
             bytes[bytes.size() - 20] ^= 0x5A;
             WriteAll(ip, bytes);
         }},
        {"a document beside the leftover of an interrupted atomic write",
         [](const fs::path& ip) { WriteAll(platform::AtomicTempPathFor(HeaderStatePath(ip)), "partial"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const fs::path ip = dir / "doc.ip";
        WriteText(dir / "in1.html", "<p>Text 1</p>");
        WriteText(dir / "in2.html", "<p>Text 2</p>");
        HtmlToIp::HtmlToIpConverter converter(L"");
        ASSERT_EQ(converter.Convert((dir / "in1.html").wstring(), ip.wstring()), L"");
        c.damage(ip);
        // Snapshot taken after the damage, so the failed conversion is judged against the damaged
        // state.
        const auto before = FilesIn(dir.path());

        const std::wstring failed = converter.Convert((dir / "missing.html").wstring(), ip.wstring());
        EXPECT_TRUE(IsError(failed)) << ToUtf8(failed);
        EXPECT_EQ(FilesIn(dir.path()), before) << "a failed conversion wrote";
        {
            StoreWarnings warnings;
            // A zero wait succeeds only if the failed conversion released its hold on the
            // document.
            EXPECT_TRUE(OpenStore(ip, warnings, std::chrono::milliseconds(0))) << "the document stayed locked";
        }

        // The next conversion must append normally, whatever the damage was.
        EXPECT_FALSE(IsError(converter.Convert((dir / "in2.html").wstring(), ip.wstring())));
        const auto sections = ReadSections(ip);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(Plain(std::get<ParagraphRecord>(sections.back().records[0]).paragraph.text), L"Text 2");
        ExpectConsistent(ip);
    }
}

TEST(HtmlToIpConverter, StyleSheetPathsOfEveryKindAreAccepted)
{
    TempDirectory dir;
    WriteText(dir / "in.html", "<p class=\"x\">Text</p>");
    WriteText(dir / "sheet.css", ".x { text-align: right; }");
    WriteText(dir / "styled" / "Styles" / "DocumentStyles.css", ".x { text-align: justify; }");
    WriteText(dir / "empty" / "Styles" / "DocumentStyles.css", "");
    // The css argument may be empty, a sheet file, a folder holding Styles/DocumentStyles.css, a
    // folder whose sheet is empty, a missing folder, or text that is no valid path. None may fail
    // the conversion; only the alignment differs.
    struct Case
    {
        std::wstring css;
        std::optional<HtmlToIp::HorizontalAlignment> alignment;
    } cases[] = {
        {L"", std::nullopt},
        {(dir / "sheet.css").wstring(), HtmlToIp::HorizontalAlignment::Right},
        {(dir / "styled").wstring(), HtmlToIp::HorizontalAlignment::Justify},
        {(dir / "empty").wstring(), std::nullopt},
        {(dir / "missing_dir").wstring(), std::nullopt},
        {L"Z:\\Invalid<>Path", std::nullopt},
    };
    for (const auto& c : cases)
    {
        // Removes the document and its state files, so each case writes one section into a new
        // document.
        const fs::path ip = dir / "out.ip";
        fs::remove(ip);
        fs::remove(BinaryStatePath(ip));
        fs::remove(HeaderStatePath(ip));
        HtmlToIp::HtmlToIpConverter converter(c.css);
        ASSERT_EQ(converter.Convert((dir / "in.html").wstring(), ip.wstring()), L"") << ToUtf8(c.css);
        const auto sections = ReadSections(ip);
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_EQ(sections[0].records.size(), 1u);
        EXPECT_EQ(std::get<ParagraphRecord>(sections[0].records[0]).alignment, c.alignment) << ToUtf8(c.css);
    }
}

TEST(HtmlToIpConverter, StyleAttributesAreReadAsCssAndOverrideTheSheet)
{
    TempDirectory dir;
    WriteText(dir / "sheet.css", ".x { text-align: right; width: 10px; }");
    // A style attribute beats the class rule, and property names match case-insensitively. A ';'
    // or '}' inside a string or comment does not end a declaration, and a declaration with no
    // value is ignored.
    struct Case
    {
        const char* html;
        std::optional<HtmlToIp::HorizontalAlignment> alignment;
        std::optional<double> width;
    } cases[] = {
        {"<p class=\"x\">t</p>", HtmlToIp::HorizontalAlignment::Right, 10.0},
        {"<p class=\"x\" style=\"TEXT-ALIGN: Center; width: 50%\">t</p>", HtmlToIp::HorizontalAlignment::Center, 50.0},
        // A ';' or '}' inside a string does not end the declaration list.
        {"<p style=\"content: ';}'; text-align: justify\">t</p>", HtmlToIp::HorizontalAlignment::Justify, std::nullopt},
        {"<p style=\"text-align: left /* note; */ ; width: 7px\">t</p>", HtmlToIp::HorizontalAlignment::Left, 7.0},
        {"<p style=\"text-align\">t</p>", std::nullopt, std::nullopt},
    };
    // The sheet gives class x right alignment and a 10px width; width keeps the number and drops
    // the unit, so 10px reads as 10.0 and 50% as 50.0.
    HtmlToIp::HtmlToIpConverter converter((dir / "sheet.css").wstring());
    for (const auto& c : cases)
    {
        const fs::path ip = dir / "out.ip";
        // Empties the document before each case, so it holds just the section written next; the
        // result is not checked.
        static_cast<void>(converter.WriteEmptyIPs(ip.wstring()));
        WriteText(dir / "in.html", c.html);
        ASSERT_EQ(converter.Convert((dir / "in.html").wstring(), ip.wstring()), L"") << c.html;
        const auto sections = ReadSections(ip);
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_EQ(sections[0].records.size(), 1u);
        const auto& paragraph = std::get<ParagraphRecord>(sections[0].records[0]);
        EXPECT_EQ(paragraph.alignment, c.alignment) << c.html;
        EXPECT_EQ(paragraph.width, c.width) << c.html;
    }
}

TEST(HtmlToIpConverter, NestingAndNonAsciiPathsConvert)
{
    TempDirectory dir;
    std::string deep;
    // 400 levels stay under the 512-level cap, so the conversion must give an empty result with no
    // flattening warning.
    for (int i = 0; i < 400; ++i)
        deep += "<div>";
    deep += "<p>Deep content</p>";
    for (int i = 0; i < 400; ++i)
        deep += "</div>";
    // Built from wide text, as callers hand paths over.
    using HtmlToIp::detail::platform::PathFromWide;
    using HtmlToIp::detail::platform::WideFromPath;
    const fs::path czech = dir / PathFromWide(L"složka_ěščř");
    const fs::path html = czech / PathFromWide(L"soubor_čeština.html");
    WriteText(html, "<p>Český text: ěščřžýáíé 😀</p>" + deep);

    const fs::path ip = czech / PathFromWide(L"výstup.ip");
    HtmlToIp::HtmlToIpConverter converter(L"");
    // Paths go in as wide text and must reach the file system unchanged.
    ASSERT_EQ(converter.Convert(WideFromPath(html), WideFromPath(ip)), L"");
    const auto sections = ReadSections(ip);
    ASSERT_EQ(sections.size(), 1u);
    // The non-ASCII paragraph and the deep one are the only two records.
    ASSERT_EQ(sections[0].records.size(), 2u);
    EXPECT_EQ(Plain(std::get<ParagraphRecord>(sections[0].records[0]).paragraph.text),
              L"Český text: ěščřžýáíé 😀");
    EXPECT_EQ(Plain(std::get<ParagraphRecord>(sections[0].records[1]).paragraph.text), L"Deep content");
    // Both state files land beside the non-ASCII document name.
    EXPECT_TRUE(fs::exists(BinaryStatePath(ip)));
    EXPECT_TRUE(fs::exists(HeaderStatePath(ip)));
}

// Nesting beyond the tree's depth cap is flattened: every text stays, in
// order, what follows the deep part keeps its place, and a warning says so.
TEST(HtmlToIpConverter, DeepNestingIsFlattenedWithAWarningAndKeepsItsText)
{
    struct Nesting
    {
        const char* open;
        const char* close;
        int levels;
    };
    // Block, list and inline nestings reach far past the cap: 100,000 divs, 50,000 list levels and
    // 5,000 bold levels.
    const Nesting cases[] = {{"<div>", "</div>", 100000}, {"<ul><li>", "</li></ul>", 50000}, {"<b>", "</b>", 5000}};
    for (const auto& c : cases)
    {
        TempDirectory dir;
        std::string html = "<p>Before</p>";
        for (int i = 0; i < c.levels; ++i)
            html += c.open + std::string(i == c.levels / 2 ? "Middle text" : "");
        html += "<p>Deepest text</p>";
        for (int i = 0; i < c.levels; ++i)
            html += c.close;
        html += "<p>After</p>";
        WriteText(dir / "deep.html", html);

        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert((dir / "deep.html").wstring(), (dir / "deep.ip").wstring());
        EXPECT_FALSE(IsError(result)) << ToUtf8(result);
        EXPECT_NE(result.find(L"deeper than 512 levels"), std::wstring::npos) << c.open << ": " << ToUtf8(result);

        // List items are collected too, since nested lists yield list records.
        std::wstring text;
        for (const auto& section : ReadSections(dir / "deep.ip"))
            for (const auto& record : section.records)
                if (const auto* paragraph = std::get_if<ParagraphRecord>(&record))
                    text += Plain(paragraph->paragraph.text) + L"|";
                else if (const auto* item = std::get_if<ListItemRecord>(&record))
                    text += Plain(item->text) + L"|";
        const auto before = text.find(L"Before");
        const auto middle = text.find(L"Middle text");
        const auto deepest = text.find(L"Deepest text");
        const auto after = text.find(L"After");
        // npos is the largest value, so once after is found, the chain before < middle < deepest <
        // after proves all four were found, and in order.
        EXPECT_TRUE(before < middle && middle < deepest && deepest < after && after != std::wstring::npos)
            << c.open << ": " << ToUtf8(text.substr(0, 400));
    }

    // Below the cap nothing is flattened and nothing is said.
    TempDirectory dir;
    WriteText(dir / "shallow.html", "<div><div><p>Shallow</p></div></div>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    EXPECT_EQ(converter.Convert((dir / "shallow.html").wstring(), (dir / "shallow.ip").wstring()), L"");
}

TEST(HtmlToIpConverter, WriteEmptyIPsEmptiesTheDocumentAndKeepsItsIdentity)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    HtmlToIp::HtmlToIpConverter converter(L"");
    // On a path with no document, this creates an empty one along with its header state file.
    EXPECT_EQ(converter.WriteEmptyIPs(ip.wstring()), L"");
    EXPECT_TRUE(ReadSections(ip).empty());
    EXPECT_TRUE(fs::exists(HeaderStatePath(ip)));
    // The header bytes are kept, so the GUID can be compared after the document is emptied again.
    const std::string header = ReadAll(HeaderStatePath(ip));

    WriteText(dir / "in.html", "<p>content</p>");
    ASSERT_EQ(converter.Convert((dir / "in.html").wstring(), ip.wstring()), L"");
    ASSERT_EQ(ReadSections(ip).size(), 1u);
    EXPECT_EQ(converter.WriteEmptyIPs(ip.wstring()), L"");
    EXPECT_TRUE(ReadSections(ip).empty());
    // Same document GUID in the rewritten header.
    const std::wstring before = FromUtf16Le(std::string_view(header).substr(2));
    const std::wstring after = FromUtf16Le(std::string_view(ReadAll(HeaderStatePath(ip))).substr(2));
    // Extracts the DocumentGuid= line up to its CRLF.
    const auto guidLine = [](const std::wstring& text) {
        const auto at = text.find(L"DocumentGuid=");
        return text.substr(at, text.find(L"\r\n", at) - at);
    };
    EXPECT_EQ(guidLine(before), guidLine(after));
}

TEST(HtmlToIpConverter, UnusualDocumentsStillGiveASection)
{
    using namespace std::string_view_literals;
    // An empty file, whitespace only, unclosed tags, UTF-16 cut mid-character, and invalid UTF-8.
    const std::string_view documents[] = {
        ""sv,
        "<html><body>   \n\t  \r\n   </body></html>"sv,
        "<html><body><p>Paragraph without closing tag<div>Div without closing<b>Bold without closing</body></html>"sv,
        "\xFF\xFE<\0p\0>\0"sv, // UTF-16 with a byte-order mark, cut short
        "<p>bad utf-8 \xC3\x28 here</p>"sv,
    };
    TempDirectory dir;
    HtmlToIp::HtmlToIpConverter converter(L"");
    const fs::path ip = dir / "doc.ip";
    std::size_t expectedSections = 0;
    for (const std::string_view document : documents)
    {
        WriteAll(dir / "in.html", std::string(document));
        const std::wstring result = converter.Convert((dir / "in.html").wstring(), ip.wstring());
        EXPECT_FALSE(IsError(result)) << ToUtf8(result);
        // Each conversion, whatever its input, must add exactly one section.
        EXPECT_EQ(ReadSections(ip).size(), ++expectedSections);
    }
}

TEST(HtmlToIpConverter, WarningsNeverReadAsErrorsWhateverThePathHolds)
{
    TempDirectory dir;
    // Both the folder and the document name contain "Error", so any warning that quoted the path
    // would match IsError.
    const fs::path folder = dir / "Error reports";
    WriteText(folder / "in.html", "<p>Text</p>");
    const std::wstring in = (folder / "in.html").wstring();
    const fs::path ip = folder / "Error.ip";
    HtmlToIp::HtmlToIpConverter converter(L"");
    ASSERT_EQ(converter.Convert(in, ip.wstring()), L"");
    fs::remove(HeaderStatePath(ip)); // repaired on the next conversion, with a warning
    // The second conversion repairs the missing header state and warns: the result is not empty,
    // yet it is no error.
    const std::wstring result = converter.Convert(in, ip.wstring());
    EXPECT_FALSE(result.empty());
    EXPECT_FALSE(IsError(result)) << ToUtf8(result);
    // Both conversions appended despite the repair.
    EXPECT_EQ(ReadSections(ip).size(), 2u);
}

// A converter can be moved (returned from a function, kept in a container);
// the one moved from reports an error instead of failing in any other way.
TEST(HtmlToIpConverter, MovingTakesTheConverterOverAndLeavesTheSourceReportingErrors)
{
    TempDirectory dir;
    WriteText(dir / "page.html", "<p>moved</p>");
    HtmlToIp::HtmlToIpConverter source(L"");
    source.SetUnitMappings({{L"TL_F", {L"kN", 0.001, 2}}});
    HtmlToIp::HtmlToIpConverter moved(std::move(source));
    EXPECT_EQ(moved.Convert((dir / "page.html").wstring(), (dir / "a.ip").wstring()), L"");
    // The moved-from converter returns an error text and creates no document.
    EXPECT_TRUE(IsError(source.Convert((dir / "page.html").wstring(), (dir / "b.ip").wstring())));
    source.SetUnitMappings({}); // does nothing, does not fail
    EXPECT_FALSE(fs::exists(dir / "b.ip"));

    HtmlToIp::HtmlToIpConverter assigned(L"");
    // Move assignment hands the converter over just as the move constructor does.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Convert((dir / "page.html").wstring(), (dir / "a.ip").wstring()), L"");
    EXPECT_TRUE(IsError(moved.Convert((dir / "page.html").wstring(), (dir / "c.ip").wstring())));
    // a.ip received one section from moved and one from assigned.
    ASSERT_EQ(ReadSections(dir / "a.ip").size(), 2u);
}

// Characters outside the Basic Multilingual Plane are surrogate pairs where
// wchar_t has 16 bits (Windows): every path into the document and back must
// keep each pair whole, in file names as in text.
namespace
{
    const std::wstring kGrinning = L"\U0001F600";
    const std::wstring kDoubleStruckA = L"\U0001D538";
    const std::wstring kCzechFlag = L"\U0001F1E8\U0001F1FF";
}

TEST(SurrogatePairs, SurviveTheConverterIntoTheDocumentAndBack)
{
    // Where wchar_t has 16 bits, a character above U+FFFF takes two units; elsewhere it takes one.
    if constexpr (sizeof(wchar_t) == 2)
    {
        ASSERT_EQ(kGrinning.size(), 2u) << "a surrogate pair";
    }
    TempDirectory dir;
    using HtmlToIp::detail::platform::PathFromWide;
    using HtmlToIp::detail::platform::WideFromPath;
    // The emoji in the input name and the flag in the document name carry surrogate pairs through
    // path handling too.
    const fs::path html = dir / PathFromWide(L"page " + kGrinning + L".html");
    const std::string grinning = ToUtf8(kGrinning), letter = ToUtf8(kDoubleStruckA), flag = ToUtf8(kCzechFlag);
    WriteText(html, "<h1>Title " + grinning + "</h1>"
                    "<p>Text <b>" + letter + "</b> " + flag + "</p>"
                    "<ul><li>" + grinning + grinning + "</li></ul>"
                    "<table><tr><th>" + flag + "</th></tr><tr><td>" + letter + "</td></tr></table>"
                    "<p><span class=\"latex\">x_" + letter + " = 1</span></p>"
                    "<img src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\" alt=\"" +
                    grinning + "\"/>");
    const fs::path ip = dir / PathFromWide(kCzechFlag + L".ip");

    HtmlToIp::HtmlToIpConverter converter(L"");
    ASSERT_EQ(converter.Convert(WideFromPath(html), WideFromPath(ip)), L"");
    ASSERT_TRUE(fs::exists(ip));
    const auto sections = ReadSections(ip);
    ASSERT_EQ(sections.size(), 1u);
    const auto& records = sections[0].records;
    // One record each for heading, paragraph, list item, table, formula and picture; the paragraph
    // around the formula holds no other text and yields no record.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(Plain(std::get<HeadingRecord>(records[0]).text), L"Title " + kGrinning);
    EXPECT_EQ(Plain(std::get<ParagraphRecord>(records[1]).paragraph.text), L"Text " + kDoubleStruckA + L" " + kCzechFlag);
    EXPECT_EQ(Plain(std::get<ListItemRecord>(records[2]).text), kGrinning + kGrinning);
    const auto& table = std::get<IpTable>(records[3]);
    // The th cell goes to the header, leaving only the td row in rows.
    EXPECT_NE(table.header.find(kCzechFlag), std::wstring::npos) << ToUtf8(table.header);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], std::vector<std::wstring>{kDoubleStruckA});
    EXPECT_EQ(std::get<IpLatexFormula>(records[4]).formula, L"x_" + kDoubleStruckA + L" = 1");
    EXPECT_EQ(std::get<IpPicture>(records[5]).title, kGrinning);
}

TEST(SurrogatePairs, SurviveTheParsers)
{
    const std::wstring text = HtmlToIp::TextParser(nullptr).Parse(L"<p>a " + kGrinning + L" <i>" + kCzechFlag + L"</i></p>").text;
    EXPECT_EQ(Plain(text), L"a " + kGrinning + L" " + kCzechFlag);

    const HtmlToIp::IpTable table = HtmlToIp::TableParser(nullptr).Parse(
        L"<table><tr><td>" + kDoubleStruckA + L"</td><td>" + kGrinning + kCzechFlag + L"</td></tr></table>");
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], (std::vector<std::wstring>{kDoubleStruckA, kGrinning + kCzechFlag}));

    // The formula passes through unchanged, with its pair intact.
    EXPECT_EQ(HtmlToIp::LatexEquationParser().Parse(L"E = " + kDoubleStruckA + L"^2").formula,
              L"E = " + kDoubleStruckA + L"^2");

    // A surrogate without its partner is no character: it becomes U+FFFD.
    const std::wstring lone = {L'a', static_cast<wchar_t>(0xD83D), L'b'};
    EXPECT_EQ(Plain(HtmlToIp::TextParser(nullptr).Parse(L"<p>" + lone + L"</p>").text), L"a\uFFFDb");
}
