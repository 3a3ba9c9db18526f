// An IP document never loses, leaks or mixes up data: each document keeps to
// its own state files, recovery keeps every intact section, results never
// confuse a warning with a failure, the binary state file stays bounded, and
// records keep what they mean (widths with their unit, versions checked).
#include <HtmlToIp/HtmlToIpConverter.h>

#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include "common/Unicode.h"
#include "converter/ByteCodec.h"

#include <algorithm>

using namespace store_test;
namespace fs = std::filesystem;

namespace
{
    bool IsError(const std::wstring& text) { return text.find(L"Error") != std::wstring::npos; }

    std::string Narrow(const std::vector<std::wstring>& texts)
    {
        std::string out;
        for (const auto& t : texts)
            out += ToUtf8(t) + "\n";
        return out;
    }

    void WriteHtml(const fs::path& path, const std::string& body)
    {
        fs::create_directories(path.parent_path());
        WriteAll(path, "<html><body>" + body + "</body></html>");
    }

    // Flips one byte of path, at the first place where marker occurs plus skip.
    void FlipByteAfter(const fs::path& path, const std::string& marker, std::size_t skip = 0)
    {
        std::string bytes = ReadAll(path);
        const std::size_t at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        bytes[at + skip] = static_cast<char>(bytes[at + skip] ^ 0x5A);
        WriteAll(path, bytes);
    }

    std::vector<std::wstring> Numbered(const std::wstring& prefix, int first, int last)
    {
        std::vector<std::wstring> texts;
        for (int i = first; i <= last; ++i)
            texts.push_back(prefix + std::to_wstring(i));
        return texts;
    }

    std::map<fs::path, std::string> Snapshot(const std::vector<fs::path>& paths)
    {
        std::map<fs::path, std::string> bytes;
        for (const auto& p : paths)
            bytes[p] = fs::exists(p) ? ReadAll(p) : std::string("<missing>");
        return bytes;
    }
}

// Two IP paths that differ only in their extension share state-file names;
// the second document must neither take over nor disturb the first's state.
TEST(DocumentIdentity, ADocumentNeverTakesOverTheStateFilesOfAnother)
{
    TempDirectory dir;
    WriteHtml(dir / "a.html", "<p>first document</p>");
    WriteHtml(dir / "b.html", "<p>second document</p>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    const fs::path first = dir / "out.ip";
    ASSERT_EQ(converter.Convert((dir / "a.html").wstring(), first.wstring()), L"");
    const auto before = Snapshot({first, BinaryStatePath(first), HeaderStatePath(first)});

    const fs::path second = dir / "out.other";
    const std::wstring result = converter.Convert((dir / "b.html").wstring(), second.wstring());
    EXPECT_TRUE(IsError(result)) << ToUtf8(result);
    EXPECT_NE(result.find(L"out.other"), std::wstring::npos) << ToUtf8(result);
    EXPECT_NE(result.find(L"out.ip"), std::wstring::npos) << ToUtf8(result);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(Snapshot({first, BinaryStatePath(first), HeaderStatePath(first)}), before);

    // WriteEmptyIPs is refused the same way.
    EXPECT_TRUE(IsError(converter.WriteEmptyIPs(second.wstring())));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(Snapshot({first, BinaryStatePath(first), HeaderStatePath(first)}), before);

    // The first document carries on as if nothing had happened.
    ASSERT_EQ(converter.Convert((dir / "a.html").wstring(), first.wstring()), L"");
    EXPECT_EQ(SectionTexts(first).size(), 2u);
}

TEST(DocumentIdentity, StateFileExtensionsAreRefusedAsIpPaths)
{
    TempDirectory dir;
    WriteHtml(dir / "in.html", "<p>text</p>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    for (const char* name : {"x.ip", "y.ip"})
        ASSERT_EQ(converter.Convert((dir / "in.html").wstring(), (dir / name).wstring()), L"");
    const std::vector<fs::path> all{dir / "x.ip", dir / "x.+BA_P", dir / "x.+BH",
                                    dir / "y.ip", dir / "y.+BA_P", dir / "y.+BH"};
    const auto before = Snapshot(all);
    for (const char* name : {"x.+BH", "y.+BA_P", "x.+bh", "z.+BA_P", "x.+BH.~tmp"})
    {
        SCOPED_TRACE(name);
        const std::wstring result = converter.Convert((dir / "in.html").wstring(), (dir / name).wstring());
        EXPECT_TRUE(IsError(result)) << ToUtf8(result);
        EXPECT_TRUE(IsError(converter.WriteEmptyIPs((dir / name).wstring())));
    }
    EXPECT_EQ(Snapshot(all), before);
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"in.html", "x.ip", "x.+BA_P", "x.+BH", "y.ip", "y.+BA_P",
                                                      "y.+BH"}));
}

// Identity is the document GUID: a document renamed or moved together with
// its state files keeps working, quietly, and keeps its GUID.
TEST(DocumentIdentity, ADocumentRenamedOrMovedWithItsStateFilesKeepsWorking)
{
    TempDirectory dir;
    const fs::path original = dir / "report.ip";
    ASSERT_TRUE(Append(original, L"one"));
    ASSERT_TRUE(Append(original, L"two"));
    const auto guidOf = [](const fs::path& ip) { return ReadIpDocument(ip)->header.documentGuid; };
    const Guid guid = guidOf(original);

    const fs::path renamed = dir / "renamed.ipx";
    fs::rename(original, renamed);
    fs::rename(BinaryStatePath(original), BinaryStatePath(renamed));
    fs::rename(HeaderStatePath(original), HeaderStatePath(renamed));
    std::vector<std::wstring> warnings;
    ASSERT_TRUE(Append(renamed, L"three", &warnings));
    EXPECT_TRUE(warnings.empty()) << Narrow(warnings);
    EXPECT_EQ(SectionTexts(renamed), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_EQ(guidOf(renamed), guid);
    ExpectConsistent(renamed);

    fs::create_directories(dir / "elsewhere");
    const fs::path moved = dir / "elsewhere" / "renamed.ipx";
    for (const auto& [from, to] : {std::pair{renamed, moved}, std::pair{BinaryStatePath(renamed), BinaryStatePath(moved)},
                                   std::pair{HeaderStatePath(renamed), HeaderStatePath(moved)}})
        fs::rename(from, to);
    ASSERT_TRUE(Append(moved, L"four", &warnings));
    EXPECT_TRUE(warnings.empty()) << Narrow(warnings);
    EXPECT_EQ(SectionTexts(moved), (std::vector<std::wstring>{L"one", L"two", L"three", L"four"}));

    // Deleted later, it comes back from its state files under its new name.
    fs::remove(moved);
    ASSERT_TRUE(Append(moved, L"five", &warnings));
    EXPECT_EQ(SectionTexts(moved), (std::vector<std::wstring>{L"one", L"two", L"three", L"four", L"five"}));
}

// A document whose state files belong to a document that is gone (here: the
// other document was deleted) does not restore that document's sections.
TEST(DocumentIdentity, StateOfAnotherDocumentIsNeverRestoredIntoThisOne)
{
    TempDirectory dir;
    ASSERT_TRUE(Append(dir / "out.ip", L"belongs to out.ip"));
    fs::remove(dir / "out.ip");
    std::vector<std::wstring> warnings;
    ASSERT_TRUE(Append(dir / "out.other", L"mine", &warnings));
    EXPECT_EQ(SectionTexts(dir / "out.other"), std::vector<std::wstring>{L"mine"});
    for (const auto& w : warnings)
        EXPECT_FALSE(IsError(w));
}

// Section 9 of 120 damaged in the document and section 50's copy damaged in
// the binary state file: one conversion keeps every section, restores 9 from
// the log, keeps the damaged originals aside and says where.
TEST(DocumentRecovery, DamageInTheMiddleIsFoundAndEveryIntactSectionKept)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    for (int i = 1; i <= 120; ++i)
        ASSERT_TRUE(Append(ip, L"Paragraph " + std::to_wstring(i)));
    const std::string damagedDocument = [&] {
        FlipByteAfter(ip, "Paragraph 9", 2);
        return ReadAll(ip);
    }();
    FlipByteAfter(BinaryStatePath(ip), "Paragraph 50", 2);

    std::vector<std::wstring> warnings;
    ASSERT_TRUE(Append(ip, L"Paragraph 121", &warnings));
    EXPECT_EQ(SectionTexts(ip), Numbered(L"Paragraph ", 1, 121));
    EXPECT_EQ(ReadAll(dir / "doc.ip.damaged-1"), damagedDocument);
    const std::string said = Narrow(warnings);
    EXPECT_NE(said.find("doc.ip.damaged-1"), std::string::npos) << said;
    EXPECT_NE(said.find("doc.+BA_P.damaged-1"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(dir / "doc.+BA_P.damaged-1"));
    ExpectConsistent(ip);

    // The binary state file holds every section again: the document can be
    // deleted and comes back whole.
    fs::remove(ip);
    ASSERT_TRUE(Append(ip, L"Paragraph 122"));
    EXPECT_EQ(SectionTexts(ip), Numbered(L"Paragraph ", 1, 122));
}

// A warning text never contains "Error", whatever the paths hold: the
// moved-aside name of a foreign file included.
TEST(HonestResults, AWarningNamingAFileNeverReadsAsAnError)
{
    TempDirectory dir;
    const fs::path folder = dir / "ErrorReports";
    WriteHtml(folder / "in.html", "<p>Text</p>");
    const fs::path ip = folder / "ErrorLog.ip";
    WriteAll(ip, "a user's file that is not an IP document");
    HtmlToIp::HtmlToIpConverter converter(L"");
    const std::wstring result = converter.Convert((folder / "in.html").wstring(), ip.wstring());
    EXPECT_FALSE(result.empty());
    EXPECT_FALSE(IsError(result)) << ToUtf8(result);
    EXPECT_EQ(SectionTexts(ip).size(), 1u);
    EXPECT_EQ(ReadAll(folder / "ErrorLog.ip.invalid-1"), "a user's file that is not an IP document");
}

// WriteEmptyIPs compacts the binary state file: cycles of conversions and
// resets leave it no larger than the first cycle did.
TEST(BoundedState, TheBinaryStateFileDoesNotGrowAcrossResets)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    HtmlToIp::HtmlToIpConverter converter(L"");
    std::uintmax_t afterFirstCycle = 0;
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        std::uintmax_t last = 0;
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(Append(ip, L"section text that takes some room " + std::to_wstring(i)));
            const auto size = fs::file_size(BinaryStatePath(ip));
            EXPECT_GE(size, last); // conversions never shrink it
            last = size;
        }
        ASSERT_EQ(converter.WriteEmptyIPs(ip.wstring()), L"");
        const auto size = fs::file_size(BinaryStatePath(ip));
        EXPECT_LT(size, last);
        if (cycle == 0)
            afterFirstCycle = size;
        EXPECT_EQ(size, afterFirstCycle);
    }
}

// 50% and 50px are different widths and stay so in the document.
TEST(FaithfulRecords, AWidthKeepsItsUnit)
{
    TempDirectory dir;
    HtmlToIp::HtmlToIpConverter converter(L"");
    std::vector<std::string> bodies;
    for (const char* width : {"50%", "50px"})
    {
        const std::string name = std::string(width[2] == '%' ? "percent" : "pixels");
        WriteHtml(dir / (name + ".html"), std::string("<p style=\"width:") + width + "\">text</p>");
        const fs::path ip = dir / (name + ".ip");
        ASSERT_EQ(converter.Convert((dir / (name + ".html")).wstring(), ip.wstring()), L"");
        bodies.push_back(ReadAll(ip).substr(kFileHeaderSize));
        const auto document = ReadIpDocument(ip);
        ASSERT_TRUE(document);
        const auto& paragraph = std::get<ParagraphRecord>(document->sections.at(0).records.at(0));
        EXPECT_EQ(paragraph.width, 50.0);
        EXPECT_EQ(paragraph.widthUnit, width[2] == '%' ? CssLengthUnit::Percent : CssLengthUnit::Px);
    }
    EXPECT_NE(bodies[0], bodies[1]);
}

// A document of format 1.0 (widths without unit) is still read, and the first
// write converts it to the current format, keeping every section.
TEST(FaithfulRecords, AVersionOneDocumentIsReadAndUpgradedOnItsFirstWrite)
{
    TempDirectory dir;
    const fs::path ip = dir / "old.ip";
    ByteWriter payload;
    payload.U32(1); // section number
    payload.U32(3); // records
    const auto record = [&](std::uint16_t kind, const auto& body) {
        ByteWriter b;
        body(b);
        payload.U16(kind);
        payload.Bytes(b.bytes);
    };
    record(1, [](ByteWriter& b) { b.Bytes("section_001"); });
    record(3, [](ByteWriter& b) {
        b.Bytes("old paragraph");
        b.U8(1);    // centered
        b.U8(1);    // has a width
        b.F64(40.0); // of no recorded unit
    });
    record(2, [](ByteWriter& b) { b.Bytes("section_001"); });
    FileHeader header;
    header.major = 1;
    header.documentGuid = NewGuid();
    WriteAll(ip, EncodeFileHeader(header) + EncodeFrame(kSectionFrameKind, payload.bytes));

    const auto read = ReadIpDocument(ip);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sections.size(), 1u);
    const auto& old = std::get<ParagraphRecord>(read->sections[0].records.at(0));
    EXPECT_EQ(old.width, 40.0);
    EXPECT_EQ(old.widthUnit, CssLengthUnit::Unknown);

    std::vector<std::wstring> warnings;
    ASSERT_TRUE(Append(ip, L"new paragraph", &warnings));
    EXPECT_NE(Narrow(warnings).find("converted to version 2.0"), std::string::npos) << Narrow(warnings);
    EXPECT_EQ(SectionTexts(ip), (std::vector<std::wstring>{L"old paragraph", L"new paragraph"}));
    const auto upgraded = ReadIpDocument(ip);
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->header.major, kFormatMajor);
    EXPECT_EQ(upgraded->header.documentGuid, header.documentGuid);
    EXPECT_EQ(std::get<ParagraphRecord>(upgraded->sections[0].records.at(0)).widthUnit, CssLengthUnit::Unknown);
    ExpectConsistent(ip);
}

// The header state file's format version is checked like the others: a later
// major version is refused, naming both versions, and nothing is written.
TEST(FaithfulRecords, ANewerHeaderStateVersionIsRefused)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    ASSERT_TRUE(Append(ip, L"one"));
    auto header = DecodeHeaderState(ReadAll(HeaderStatePath(ip)));
    ASSERT_TRUE(header);
    header->major = 9;
    WriteAll(HeaderStatePath(ip), EncodeHeaderState(*header));
    const auto before = Snapshot({ip, BinaryStatePath(ip), HeaderStatePath(ip)});

    StoreWarnings warnings;
    const auto store = OpenStore(ip, warnings);
    ASSERT_FALSE(store);
    const std::wstring text = ErrorText(store.error());
    EXPECT_NE(text.find(L"9.0"), std::wstring::npos) << ToUtf8(text);
    EXPECT_NE(text.find(std::to_wstring(kFormatMajor) + L"." + std::to_wstring(kFormatMinor)), std::wstring::npos)
        << ToUtf8(text);
    EXPECT_EQ(Snapshot({ip, BinaryStatePath(ip), HeaderStatePath(ip)}), before);
}

TEST(FaithfulRecords, ANewerDocumentVersionIsRefusedNamingBothVersions)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    FileHeader header;
    header.major = kFormatMajor + 1;
    header.minor = 3;
    header.documentGuid = NewGuid();
    WriteAll(ip, EncodeFileHeader(header));
    StoreWarnings warnings;
    const auto store = OpenStore(ip, warnings);
    ASSERT_FALSE(store);
    const std::wstring text = ErrorText(store.error());
    EXPECT_NE(text.find(std::to_wstring(kFormatMajor + 1) + L".3"), std::wstring::npos) << ToUtf8(text);
    EXPECT_NE(text.find(std::to_wstring(kFormatMajor) + L"." + std::to_wstring(kFormatMinor)), std::wstring::npos)
        << ToUtf8(text);
    auto read = ReadIpDocument(ip);
    ASSERT_FALSE(read);
    EXPECT_NE(ErrorText(read.error()).find(std::to_wstring(kFormatMajor + 1) + L".3"), std::wstring::npos);
}
