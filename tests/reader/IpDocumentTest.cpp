// The public reader: what a converted document reads back as, how each kind
// of damage is reported, and reading while a writer appends.
#include <HtmlToIp/HtmlToIpConverter.h>
#include <HtmlToIp/IpDocument.h>
#include <HtmlToIp/IpText.h>

#include "StoreTestSupport.h"
#include "TempDirectory.h"
#include "converter/FramedFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace HtmlToIp;

    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
    {
        // The stream is a temporary, so the bytes are flushed and the file closed at the end of
        // this statement, before any reader opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Converts html into a new document at ip (one section).
    void Convert(const TempDirectory& dir, const std::string& html, const std::filesystem::path& ip,
                 const std::string& css = "")
    {
        std::ofstream(dir / "page.html") << html;
        // Stays empty when no CSS is given, and the converter is then built without a style sheet.
        std::wstring cssPath;
        if (!css.empty())
        {
            std::ofstream(dir / "page.css") << css;
            cssPath = (dir / "page.css").wstring();
        }
        HtmlToIpConverter converter(cssPath);
        // Success is an empty message. A failed ASSERT here returns only from this helper, so the
        // calling test carries on with a missing document.
        ASSERT_EQ(converter.Convert((dir / "page.html").wstring(), ip.wstring()), L"");
    }

    // A document of two sections, "first" and "second", as bytes.
    struct TwoSections
    {
        std::string bytes;
        std::uint64_t firstEnd = 0; // where the first section's frame ends
    };

    // Appends two one-record sections and records the file size between them, which is the offset
    // where the second section's frame starts.
    TwoSections WriteTwoSections(const TempDirectory& dir)
    {
        const auto ip = dir / "two.ip";
        TwoSections two;
        EXPECT_TRUE(store_test::Append(ip, L"first"));
        two.firstEnd = std::filesystem::file_size(ip);
        EXPECT_TRUE(store_test::Append(ip, L"second"));
        two.bytes = ReadBytes(ip);
        return two;
    }

    // Lists the kind of each record in a section, in iteration order, for comparison against an
    // expected sequence.
    std::vector<IpRecordKind> Kinds(const IpSection& section)
    {
        std::vector<IpRecordKind> kinds;
        for (const IpRecord record : section.Records())
            kinds.push_back(record.Kind());
        return kinds;
    }
}

TEST(IpDocument, ReadsEveryContentKindBackWithItsFields)
{
    TempDirectory dir;
    const auto ip = dir / "doc.ip";
    // The nested ol item becomes its own ListItem record. The caption becomes the table title, the
    // span with class latex becomes a Formula, and br becomes a LineBreak.
    Convert(dir,
            "<h2>Title</h2><p class='c'>Centred <b>bold</b></p><ul><li>One<ol><li>Inner</li></ol></li></ul>"
            "<table><caption>T</caption><tr><th>A</th><th>B</th></tr><tr><td colspan=2>wide</td></tr></table>"
            "<img alt='Dot' src='data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'>"
            "<span class='latex'>x^2</span><br><p>End</p>",
            ip, "p.c { text-align: center; width: 50%; }");

    IpDocument document;
    const IpReadResult result = document.Load(ip.wstring());
    // The wide message is narrowed one character at a time just for printing.
    ASSERT_TRUE(result) << std::string(result.message.begin(), result.message.end());
    EXPECT_EQ(result.status, IpReadStatus::Ok);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(document.FormatVersion().major, CurrentIpFormatVersion().major);
    EXPECT_EQ(document.FormatVersion().minor, CurrentIpFormatVersion().minor);
    // The GUID is exposed as a 36-character string.
    EXPECT_EQ(document.DocumentGuid().size(), 36u);
    EXPECT_TRUE(document.IsIntact());
    // For an intact document the intact size covers the whole file.
    EXPECT_EQ(document.IntactSize(), std::filesystem::file_size(ip));
    ASSERT_EQ(document.SectionCount(), 1u);

    const IpSection section = document.Section(0);
    EXPECT_EQ(section.Number(), 1u);
    EXPECT_EQ(section.Name(), L"section_001");
    EXPECT_EQ(section.EndName(), L"section_001");
    using K = IpRecordKind;
    const std::vector<IpRecordKind> expected{K::Heading, K::Paragraph, K::ListItem, K::ListItem, K::Table,
                                             K::Picture, K::Formula,   K::LineBreak, K::Paragraph};
    ASSERT_EQ(Kinds(section), expected);

    EXPECT_EQ(section.Record(0).HeadingLevel(), 2);
    EXPECT_EQ(section.Record(0).Text(), L"Title");
    // Inline bold stays in the record text as {b}...{/b} markup, which DecodeIpText, tested at the
    // end of this file, turns into styled ranges.
    EXPECT_EQ(section.Record(1).Text(), L"Centred {b}bold{/b}");
    EXPECT_EQ(section.Record(1).Alignment(), HorizontalAlignment::Center);
    EXPECT_EQ(section.Record(1).Width(), 50.0);
    // The outer ul item gets a bullet at depth 1; the item of the ol nested inside it is numbered
    // 1. at depth 2.
    EXPECT_EQ(section.Record(2).ListMarker(), L"\u2022");
    EXPECT_EQ(section.Record(2).ListDepth(), 1);
    EXPECT_EQ(section.Record(3).ListMarker(), L"1.");
    EXPECT_EQ(section.Record(3).ListDepth(), 2);
    ASSERT_NE(section.Record(4).Table(), nullptr);
    EXPECT_EQ(section.Record(4).Table()->title, L"T");
    // rows holds only the data row: the th row A, B is not in it. The colspan=2 cell fills two
    // columns, with the second one empty.
    EXPECT_EQ(section.Record(4).Table()->rows, (std::vector<std::vector<std::wstring>>{{L"wide", L""}}));
    ASSERT_NE(section.Record(5).Picture(), nullptr);
    EXPECT_EQ(section.Record(5).Picture()->title, L"Dot");
    EXPECT_FALSE(section.Record(5).Picture()->source.empty());
    ASSERT_NE(section.Record(6).Formula(), nullptr);
    EXPECT_EQ(section.Record(6).Formula()->formula, L"x^2");
    EXPECT_EQ(section.Record(8).Text(), L"End");
    // The paragraph without class c matches no CSS rule, so its optional alignment is empty.
    EXPECT_FALSE(section.Record(8).Alignment());
}

TEST(IpDocument, QuestionsThatDoNotFitARecordGetEmptyAnswers)
{
    TempDirectory dir;
    const auto ip = dir / "doc.ip";
    Convert(dir, "<h1>Heading</h1>", ip);
    IpDocument document;
    ASSERT_TRUE(document.Load(ip.wstring()));
    // A heading answers all questions that belong to other record kinds with null pointers, empty
    // optionals, an empty marker and depth 0.
    const IpRecord heading = document.Section(0).Record(0);
    ASSERT_EQ(heading.Kind(), IpRecordKind::Heading);
    EXPECT_EQ(heading.Table(), nullptr);
    EXPECT_EQ(heading.Picture(), nullptr);
    EXPECT_EQ(heading.Formula(), nullptr);
    EXPECT_FALSE(heading.Alignment());
    EXPECT_FALSE(heading.Width());
    EXPECT_EQ(heading.ListMarker(), L"");
    EXPECT_EQ(heading.ListDepth(), 0);

    // A record index past the end, a record of a section past the end, and a default-constructed
    // record all act as the same null record.
    for (const IpRecord null : {IpRecord(), document.Section(0).Record(1), document.Section(1).Record(0)})
    {
        EXPECT_FALSE(null);
        EXPECT_EQ(null.Kind(), IpRecordKind::None);
        EXPECT_EQ(null.Text(), L"");
        EXPECT_EQ(null.HeadingLevel(), 0);
        EXPECT_EQ(null.Table(), nullptr);
    }
    for (const IpSection null : {IpSection(), document.Section(1)})
    {
        EXPECT_FALSE(null);
        EXPECT_EQ(null.Number(), 0u);
        EXPECT_EQ(null.Name(), L"");
        EXPECT_EQ(null.RecordCount(), 0u);
        // A null section's record range is empty, so a loop over it does nothing.
        EXPECT_EQ(null.Records().begin(), null.Records().end());
    }
}

TEST(IpDocument, IterationVisitsWhatIndexingReaches)
{
    TempDirectory dir;
    const auto ip = dir / "doc.ip";
    for (const wchar_t* text : {L"one", L"two", L"three"})
        ASSERT_TRUE(store_test::Append(ip, text));
    IpDocument document;
    ASSERT_TRUE(document.Load(ip.wstring()));
    std::size_t index = 0;
    // Range iteration must visit the same sections in the same order as Section(index), and no
    // more of them.
    for (const IpSection section : document.Sections())
    {
        EXPECT_EQ(section.Number(), document.Section(index).Number());
        EXPECT_EQ(section.Record(0).Text(), document.Section(index).Record(0).Text());
        ++index;
    }
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(document.Section(2).Record(0).Text(), L"three");
}

TEST(IpDocument, MovingTakesTheDocumentOverAndLeavesTheSourceEmpty)
{
    TempDirectory dir;
    const auto ip = dir / "doc.ip";
    ASSERT_TRUE(store_test::Append(ip, L"kept"));
    IpDocument first;
    ASSERT_TRUE(first.Load(ip.wstring()));
    // Move construction and move assignment both leave the source with no sections and an empty
    // GUID.
    IpDocument second(std::move(first));
    EXPECT_EQ(first.SectionCount(), 0u);
    EXPECT_EQ(first.DocumentGuid(), L"");
    EXPECT_EQ(second.Section(0).Record(0).Text(), L"kept");
    IpDocument third;
    third = std::move(second);
    EXPECT_EQ(second.SectionCount(), 0u);
    EXPECT_EQ(third.Section(0).Record(0).Text(), L"kept");
}

// Every way a file can fail to be a readable document, each reported with
// its own status and a message naming the file; the object is left empty
// even when it held a document before.
TEST(IpDocument, UnreadableFilesAreReportedAndLeaveTheDocumentEmpty)
{
    TempDirectory dir;
    const auto good = dir / "good.ip";
    ASSERT_TRUE(store_test::Append(good, L"text"));
    const std::string goodBytes = ReadBytes(good);

    detail::FileHeader newer;
    // Only a header is encoded, with a major version one above the reader's own, so the version
    // check must reject the file before any frame is read.
    newer.major = detail::kFormatMajor + 1;
    const std::string newerHeader = detail::EncodeFileHeader(newer);
    std::string damagedHeader = goodBytes;
    damagedHeader[20] ^= 0x40; // inside the GUID, covered by the header's CRC

    struct Case
    {
        const char* name;
        std::string bytes; // written to the file unless null
        bool create;
        IpReadStatus status;
    };
    // The missing case writes no file and must give CannotOpen. Truncated, foreign and corrupted
    // headers all map to NotAnIpDocument, and only a valid header with a newer major gives
    // NewerFormat.
    const std::vector<Case> cases{
        {"missing", "", false, IpReadStatus::CannotOpen},
        {"empty", "", true, IpReadStatus::NotAnIpDocument},
        {"text", "<html>not a document</html>", true, IpReadStatus::NotAnIpDocument},
        {"short header", goodBytes.substr(0, 40), true, IpReadStatus::NotAnIpDocument},
        {"damaged header", damagedHeader, true, IpReadStatus::NotAnIpDocument},
        {"newer major", newerHeader, true, IpReadStatus::NewerFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = dir / (std::string(c.name) + ".ip");
        if (c.create)
            WriteBytes(path, c.bytes);
        IpDocument document;
        // Loading a good document first proves that a failed Load clears what was held before, not
        // just that it leaves a fresh object empty.
        ASSERT_TRUE(document.Load(good.wstring()));
        const IpReadResult result = document.Load(path.wstring());
        EXPECT_FALSE(result);
        EXPECT_EQ(result.status, c.status);
        // The message must contain the word Error and the file name, not just the status.
        EXPECT_NE(result.message.find(L"Error"), std::wstring::npos);
        EXPECT_NE(result.message.find(path.filename().wstring()), std::wstring::npos);
        EXPECT_EQ(document.SectionCount(), 0u);
        EXPECT_EQ(document.FormatVersion().major, 0u);
        EXPECT_EQ(document.FileSize(), 0u);
    }
}

// Cut at every length past the header, a document reads as the sections
// wholly before the cut and reports the rest as not intact.
TEST(IpDocument, ATailCutAtAnyByteLeavesTheCompleteSectionsReadable)
{
    TempDirectory dir;
    const TwoSections two = WriteTwoSections(dir);
    const std::string& bytes = two.bytes;
    const std::uint64_t firstEnd = two.firstEnd;

    const auto cut = dir / "cut.ip";
    // Every length from just the header up to the whole file is tried, one byte at a time.
    for (std::size_t size = detail::kFileHeaderSize; size <= bytes.size(); ++size)
    {
        WriteBytes(cut, bytes.substr(0, size));
        IpDocument document;
        const IpReadResult result = document.Load(cut.wstring());
        ASSERT_TRUE(result) << size;
        // Worked example: a cut exactly at firstEnd holds one whole section; any cut before it
        // holds none; only the full length holds two.
        const std::size_t expected = size == bytes.size() ? 2 : size >= firstEnd ? 1 : 0;
        ASSERT_EQ(document.SectionCount(), expected) << size;
        // The document reads as intact only when the cut falls on a frame boundary: the end of the
        // header, the end of the first frame, or the end of the file.
        ASSERT_EQ(document.IsIntact(), size == bytes.size() || size == firstEnd || size == detail::kFileHeaderSize)
            << size;
        ASSERT_EQ(document.FileSize(), size);
        if (expected > 0)
        {
            ASSERT_EQ(document.Section(0).Record(0).Text(), L"first");
        }
    }
}

// Any single damaged byte after the header: the read succeeds, skips the
// damaged frame, keeps the other section unchanged and reports the damage.
TEST(IpDocument, ADamagedByteAnywhereAfterTheHeaderIsReportedNotRead)
{
    TempDirectory dir;
    const TwoSections two = WriteTwoSections(dir);
    const std::string& bytes = two.bytes;
    const std::uint64_t firstEnd = two.firstEnd;

    const auto damaged = dir / "damaged.ip";
    // Bytes of the header itself are left alone here; header damage is covered in the
    // unreadable-files test.
    for (std::size_t at = detail::kFileHeaderSize; at < bytes.size(); ++at)
    {
        std::string copy = bytes;
        // Flipping the lowest bit is enough to change one byte; each pass starts from an unchanged
        // copy.
        copy[at] = static_cast<char>(copy[at] ^ 0x01);
        WriteBytes(damaged, copy);
        IpDocument document;
        ASSERT_TRUE(document.Load(damaged.wstring())) << at;
        ASSERT_FALSE(document.IsIntact()) << at;
        ASSERT_EQ(document.SectionCount(), 1u) << at;
        // Damage inside the first frame drops it, so the second section becomes index 0. Damage
        // later drops the second section and keeps the first.
        EXPECT_EQ(document.Section(0).Record(0).Text(), at < firstEnd ? L"second" : L"first") << at;
        if (at < firstEnd)
            EXPECT_GT(document.DamagedBytes(), 0u) << at;
        else
            EXPECT_EQ(document.IntactSize(), firstEnd) << at;
    }
}

// The reader takes no lock: it reads while a writer holds the document.
TEST(IpDocument, ReadsWhileAWriterHoldsTheDocument)
{
    TempDirectory dir;
    const auto ip = dir / "doc.ip";
    ASSERT_TRUE(store_test::Append(ip, L"committed"));
    detail::StoreWarnings warnings;
    // The writer is opened with a zero timeout and stays open for the rest of the test, so the
    // Load below runs while it is held.
    auto writer = detail::IpDocumentStore::Open(detail::platform::SystemFileSystem(), ip, warnings,
                                                std::chrono::milliseconds(0));
    ASSERT_TRUE(writer);

    IpDocument document;
    ASSERT_TRUE(document.Load(ip.wstring()));
    EXPECT_EQ(document.Section(0).Record(0).Text(), L"committed");
}

// While one thread appends sections, every read sees a prefix of them:
// numbered from 1 without a gap, each with its own text, never fewer than
// the read before.
TEST(IpDocument, ReadsBesideAnAppendingWriterSeeWholeSectionsInOrder)
{
    TempDirectory dir;
    const auto ip = dir / "doc.ip";
    ASSERT_TRUE(store_test::Append(ip, L"section 1"));
    constexpr int kSections = 40;
    // Atomic, because the reader loop polls it while the writer thread sets it.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 2; i <= kSections; ++i)
            store_test::Append(ip, L"section " + std::to_wstring(i));
        done = true;
    });

    std::size_t seen = 0;
    int reads = 0;
    // The reads == 0 condition forces at least one read even if the writer has already finished.
    while (!done || reads == 0)
    {
        IpDocument document;
        const IpReadResult result = document.Load(ip.wstring());
        ASSERT_TRUE(result) << std::string(result.message.begin(), result.message.end());
        // Section counts never go down between reads, and every section seen must be complete and
        // in order.
        ASSERT_GE(document.SectionCount(), seen);
        seen = document.SectionCount();
        for (std::size_t i = 0; i < seen; ++i)
        {
            ASSERT_EQ(document.Section(i).Number(), i + 1);
            ASSERT_EQ(document.Section(i).Record(0).Text(), L"section " + std::to_wstring(i + 1));
        }
        ++reads;
    }
    writer.join();
    // More than one read must have happened, so at least some reads overlapped with appends.
    EXPECT_GT(reads, 1);
    IpDocument last;
    ASSERT_TRUE(last.Load(ip.wstring()));
    EXPECT_EQ(last.SectionCount(), static_cast<std::size_t>(kSections));
    EXPECT_TRUE(last.IsIntact());
}

TEST(IpText, DecodesFormattingLineBreaksAndEscapes)
{
    struct Case
    {
        const wchar_t* ipText;
        const wchar_t* plain;
        std::vector<IpStyledRange> ranges;
    };
    using S = IpTextStyle;
    // Ranges are begin/end offsets into the plain text, with end exclusive: "a {b}bold{/b} c"
    // gives "a bold c" with bold at 2 to 6. Nested styles are listed in the order their opening
    // tags appear. A backslash escapes \, {, } and |.
    const std::vector<Case> cases{
        {L"", L"", {}},
        {L"plain", L"plain", {}},
        {L"a {b}bold{/b} c", L"a bold c", {{S::Bold, 2, 6}}},
        {L"{i}x{sub}2{/sub}{/i}", L"x2", {{S::Italic, 0, 2}, {S::Subscript, 1, 2}}},
        {L"{u}u{/u}{sup}s{/sup}", L"us", {{S::Underline, 0, 1}, {S::Superscript, 1, 2}}},
        {L"line\nnext", L"line\nnext", {}},
        {L"\\\\ \\{ \\} \\|", L"\\ { } |", {}},
    };
    for (const Case& c : cases)
    {
        IpDecodedText decoded;
        ASSERT_TRUE(DecodeIpText(c.ipText, decoded)) << std::wstring(c.ipText).size();
        EXPECT_EQ(decoded.plain, c.plain);
        ASSERT_EQ(decoded.ranges.size(), c.ranges.size());
        for (std::size_t i = 0; i < c.ranges.size(); ++i)
        {
            EXPECT_EQ(decoded.ranges[i].style, c.ranges[i].style);
            EXPECT_EQ(decoded.ranges[i].begin, c.ranges[i].begin);
            EXPECT_EQ(decoded.ranges[i].end, c.ranges[i].end);
        }
    }
}

TEST(IpText, MalformedMarkupIsRefusedAndLeavesNothing)
{
    // The bad inputs are: an unclosed tag, a close without an open, an unknown tag, crossed
    // nesting, a bare | or }, and an unknown escape.
    for (const wchar_t* bad : {L"{b}open", L"{/b}", L"{x}y{/x}", L"{b}{i}x{/b}{/i}", L"a|b", L"a}b", L"\\q"})
    {
        IpDecodedText decoded;
        // Output is filled with stale data first, to show a refused decode clears both the plain
        // text and the ranges.
        decoded.plain = L"stale";
        decoded.ranges.push_back({});
        EXPECT_FALSE(DecodeIpText(bad, decoded)) << std::wstring(bad).size();
        EXPECT_TRUE(decoded.plain.empty());
        EXPECT_TRUE(decoded.ranges.empty());
    }
}
