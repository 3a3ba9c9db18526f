// The byte-level formats: frames, section records, the header state file.
#include "converter/Crc32.h"
#include "converter/FramedFile.h"
#include "converter/IpContentRecords.h"
#include "common/Unicode.h"
#include "converter/StateFiles.h"
#include "platform/FileSystem.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>
#include <random>

using namespace HtmlToIp;
using namespace HtmlToIp::detail;

namespace
{
    // Writes the bytes exactly as given, in binary mode so no line-end translation alters them;
    // the temporary stream is closed at the end of the statement, before any later read of the
    // file.
    void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Opens through the platform file system, as the code under test reads; a failed open is a
    // test failure and yields null.
    std::unique_ptr<platform::OpenFile> OpenRead(const std::filesystem::path& path)
    {
        auto file = platform::SystemFileSystem().Open(path, platform::OpenMode::ReadOnly);
        EXPECT_TRUE(file);
        return file ? std::move(*file) : nullptr;
    }

    // The frame a read found; a failed read (not expected here) fails the test.
    std::optional<Frame> Found(Result<std::optional<Frame>> read)
    {
        // On failure the error message is converted to UTF-8 for the test log; on success an empty
        // string is streamed.
        EXPECT_TRUE(read) << ToUtf8(read ? std::wstring() : read.error().message);
        // Unwraps two layers: an I/O error becomes nullopt after the failure above, and a read
        // that found no frame is nullopt too, so callers see only a frame or none.
        return read ? *read : std::nullopt;
    }
}

// Documents written by any build must check out in any other: whichever
// implementation a build uses, it is the IEEE CRC-32 of zip and PNG.
TEST(Framing, Crc32IsTheStandardOneWholeOrInPieces)
{
    // The empty input gives 0, and the two texts give the well-known check values of this CRC, so
    // any table or hardware path that computes a different polynomial shows here.
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // A fixed formula fills the buffer with varying bytes, so the data is reproducible yet not
    // uniform.
    std::string bytes(4099, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    const std::uint32_t whole = Crc32(bytes);
    // The second argument carries the CRC of the bytes already seen, so feeding in the prefix's
    // CRC with the rest must equal the CRC of the whole. Split 0 seeds with the CRC of nothing
    // (0), and split 4098 leaves one byte for the second call.
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{64}, std::size_t{4098}})
        EXPECT_EQ(Crc32(std::string_view(bytes).substr(split), Crc32(std::string_view(bytes).substr(0, split))), whole)
            << "split at " << split;
}

TEST(Framing, EveryPrefixOfAFrameIsRejectedAndTheWholeFrameIsRead)
{
    TempDirectory dir;
    const std::string frame = EncodeFrame(7, "payload bytes");
    // Filler standing where a file header would be, since frames are read from kFileHeaderSize
    // onward.
    const std::string head(kFileHeaderSize, 'h');
    // cut runs from 0 (header only) to frame.size() (the whole frame), so each strict prefix is
    // tried once and the full frame last.
    for (std::size_t cut = 0; cut <= frame.size(); ++cut)
    {
        WriteBytes(dir / "f", head + frame.substr(0, cut));
        auto file = OpenRead(dir / "f");
        // The size handed to the readers is the header plus the bytes kept; a cut of 5 gives
        // kFileHeaderSize + 5.
        const std::uint64_t size = kFileHeaderSize + cut;
        auto read = Found(ReadFrameAt(*file, kFileHeaderSize, size));
        // Reads backward: the frame must end exactly at size, and its start offset is recovered
        // from there.
        auto fromEnd = Found(ReadFrameEndingAt(*file, size));
        // A truncated frame is "no frame", not an error; Found has already failed the test on any
        // error.
        if (cut < frame.size())
        {
            EXPECT_FALSE(read) << "cut at " << cut;
            EXPECT_FALSE(fromEnd) << "cut at " << cut;
        }
        else
        {
            ASSERT_TRUE(read);
            ASSERT_TRUE(fromEnd);
            EXPECT_EQ(read->kind, 7);
            EXPECT_EQ(read->payload, "payload bytes");
            // The backward read must locate the same frame that the forward read started at.
            EXPECT_EQ(fromEnd->offset, kFileHeaderSize);
        }
    }
}

TEST(Framing, AnySingleFlippedByteIsDetected)
{
    TempDirectory dir;
    const std::string frame = EncodeFrame(1, "some section content");
    for (std::size_t i = 0; i < frame.size(); ++i)
    {
        std::string damaged = frame;
        // Flips one bit in byte i; whichever part of the frame that byte belongs to, the read must
        // refuse the frame rather than return altered content.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x10);
        WriteBytes(dir / "f", std::string(kFileHeaderSize, 'h') + damaged);
        auto file = OpenRead(dir / "f");
        EXPECT_FALSE(Found(ReadFrameAt(*file, kFileHeaderSize, kFileHeaderSize + frame.size()))) << "byte " << i;
    }
}

// The checker reads many frames through one window, yet must judge every
// offset exactly as ReadFrameAt does: frames smaller than, straddling and
// larger than its window, damage anywhere, offsets that start no frame, a
// file cut short, and any distance the caller means to read ahead.
TEST(Framing, FrameCheckerJudgesEveryOffsetAsReadFrameAtDoes)
{
    TempDirectory dir;
    // A fixed seed keeps every round reproducible.
    std::mt19937 random(29);
    for (int round = 0; round < 16; ++round)
    {
        std::string bytes(kFileHeaderSize, 'h');
        std::vector<std::uint64_t> offsets;
        // Larger than a window: a trailer in the last piece, one cut by a
        // piece's end, and a frame over three pieces.
        const std::size_t sizes[] = {0, 1, 40, 5000, FrameChecker::kWindow / 3, FrameChecker::kWindow + 17,
                                     FrameChecker::kWindow - kFrameOverhead + 8, 2 * FrameChecker::kWindow + 5};
        // Appends frames of sizes drawn from the list until the file spans at least four windows,
        // noting each start offset. A payload of kWindow - kFrameOverhead + 8 makes a frame of
        // kWindow + 8 bytes, just over one window.
        while (bytes.size() < 4 * FrameChecker::kWindow)
        {
            offsets.push_back(bytes.size());
            bytes += EncodeFrame(1, std::string(sizes[random() % std::size(sizes)], static_cast<char>('a' + round)));
        }
        // Damage: a flipped byte here and there, and in some rounds a cut tail.
        for (int flips = 2 * (round % 4); flips > 0; --flips)
            bytes[kFileHeaderSize + random() % (bytes.size() - kFileHeaderSize)] ^= 0x04;
        // Before this, round % 4 gives 0, 2, 4 or 6 flipped bits. Rounds 2, 5, 8, 11 and 14 then
        // drop the last 1 to 100 bytes, so the final frame may be cut short. Because both this and
        // the read-ahead choice follow round % 3, these rounds also get the whole-range
        // read-ahead.
        if (round % 3 == 2)
            bytes.resize(bytes.size() - 1 - random() % 100);
        WriteBytes(dir / "f", bytes);
        auto file = OpenRead(dir / "f");
        // Pieces as short as a frame header allows, of a slice's budget, and of the whole range.
        const std::uint64_t readAheads[] = {1, 64 * 1024, bytes.size()};
        // The checker reads ahead by the given distance within a file of this size; its answers
        // must not depend on that distance.
        FrameChecker checker(*file, bytes.size(), readAheads[round % 3]);
        // Every frame's offset in order, as the store's checks go, then
        // offsets that start no frame, out of order.
        std::vector<std::uint64_t> probes = offsets;
        for (int i = 0; i < 50; ++i)
            probes.push_back(random() % (bytes.size() + 64));
        for (const std::uint64_t offset : probes)
        {
            // ReadFrameAt is the reference: the end it reports, or none, is what the checker must
            // give for the same offset.
            const std::optional<Frame> expected = Found(ReadFrameAt(*file, offset, bytes.size()));
            const Result<std::optional<std::uint64_t>> end = checker.IntactFrameEnd(offset);
            // A checker error would mean an I/O failure, which none of these reads should meet;
            // "no intact frame" comes back as a value, not an error.
            ASSERT_TRUE(end);
            EXPECT_EQ(*end, expected ? std::optional<std::uint64_t>(expected->end) : std::nullopt)
                << "round " << round << ", offset " << offset;
        }
    }
}

TEST(Framing, FileHeaderRecognisesKindVersionAndDamage)
{
    FileHeader header;
    header.documentGuid = NewGuid();
    const std::string bytes = EncodeFileHeader(header);
    ASSERT_EQ(bytes.size(), kFileHeaderSize);

    FileHeader read;
    // Decoding takes the expected file kind; the same bytes checked against another kind are
    // Foreign, not an error.
    EXPECT_EQ(DecodeFileHeader(bytes, FramedFileKind::IpDocument, read), HeaderCheck::Valid);
    EXPECT_EQ(read.documentGuid, header.documentGuid);
    EXPECT_EQ(DecodeFileHeader(bytes, FramedFileKind::StateLog, read), HeaderCheck::Foreign);
    // A header shorter than kFileHeaderSize is Foreign as well.
    EXPECT_EQ(DecodeFileHeader(bytes.substr(0, 40), FramedFileKind::IpDocument, read), HeaderCheck::Foreign);

    std::string damaged = bytes;
    // One flipped bit inside the header also reads as Foreign, so damaged and alien headers are
    // treated alike.
    damaged[20] ^= 1;
    EXPECT_EQ(DecodeFileHeader(damaged, FramedFileKind::IpDocument, read), HeaderCheck::Foreign);

    FileHeader newer = header;
    // A higher major version gets its own answer, NewerVersion, while a later minor version still
    // decodes as Valid.
    newer.major = kFormatMajor + 1;
    EXPECT_EQ(DecodeFileHeader(EncodeFileHeader(newer), FramedFileKind::IpDocument, read), HeaderCheck::NewerVersion);
    FileHeader laterMinor = header;
    laterMinor.minor = kFormatMinor + 3;
    EXPECT_EQ(DecodeFileHeader(EncodeFileHeader(laterMinor), FramedFileKind::IpDocument, read), HeaderCheck::Valid);
}

TEST(Framing, GuidTextRoundTripsAndRejectsMalformedText)
{
    const Guid guid = NewGuid();
    const std::wstring text = FormatGuid(guid);
    // 32 hex digits plus 4 hyphens make the 36 characters.
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], L'4'); // version 4
    EXPECT_EQ(ParseGuid(text), guid);
    // The cases are: empty; 8 characters; 35 characters; 36 with a non-hex last character; and 36
    // with the hyphens misplaced. The streamed length tells which case failed.
    for (const wchar_t* bad : {L"", L"CEA263E6", L"CEA263E6-A94D-4F2B-8C1D-3E5A7B9D0F6", L"CEA263E6-A94D-4F2B-8C1D-3E5A7B9D0F6G",
                               L"CEA263E6A94D-4F2B-8C1D-3E5A7B9D0F64-"})
        EXPECT_FALSE(ParseGuid(bad)) << std::wstring(bad).size();
}

TEST(SectionRecords, EveryKindRoundTripsInOrder)
{
    Section section;
    section.number = 12;
    section.start.name = SectionName(12);
    section.end.name = SectionName(12);
    ParagraphRecord paragraph;
    paragraph.paragraph.text = L"Český {b}text{/b} 😀";
    paragraph.alignment = HorizontalAlignment::Justify;
    paragraph.width = 50.5;
    section.records.push_back(paragraph);
    // A default paragraph must decode with both optionals still empty, not as a zero width or a
    // default alignment.
    section.records.push_back(ParagraphRecord{}); // no alignment, no width
    section.records.push_back(HeadingRecord{3, L"Heading"});
    section.records.push_back(ListItemRecord{L"2.", 2, L"item"});
    IpTable table;
    table.header = L"A|B";
    table.rows = {{L"1", L"2", L"3"}, {L"4"}};
    table.html = L"<table></table>";
    section.records.push_back(table);
    IpPicture picture;
    // The picture bytes include a zero byte, so the source must round-trip as binary data, not as
    // text.
    picture.source = {0x89, 'P', 'N', 'G', 0};
    picture.title = L"Logo";
    section.records.push_back(picture);
    IpLatexFormula formula;
    formula.formula = L"\\frac{a}{b}";
    formula.tag = L"eq1";
    formula.metadata = {{L"E", L"energy", L"J", L"force"}};
    section.records.push_back(formula);
    section.records.push_back(LineBreakRecord{});

    // DecodeSection is told which major format version the payload was written with.
    auto decoded = DecodeSection(EncodeSection(section), kFormatMajor);
    ASSERT_TRUE(decoded);
    // Section names pad the number to three digits: 12 gives section_012.
    EXPECT_EQ(SectionName(12), L"section_012");
    EXPECT_EQ(decoded->number, 12u);
    EXPECT_EQ(decoded->start.name, L"section_012");
    EXPECT_EQ(decoded->end.name, L"section_012");
    ASSERT_EQ(decoded->records.size(), section.records.size());
    const auto& p = std::get<ParagraphRecord>(decoded->records[0]);
    EXPECT_EQ(p.paragraph.text, paragraph.paragraph.text);
    EXPECT_EQ(p.alignment, HorizontalAlignment::Justify);
    EXPECT_EQ(p.width, 50.5);
    EXPECT_FALSE(std::get<ParagraphRecord>(decoded->records[1]).alignment);
    EXPECT_FALSE(std::get<ParagraphRecord>(decoded->records[1]).width);
    EXPECT_EQ(std::get<HeadingRecord>(decoded->records[2]).level, 3);
    EXPECT_EQ(std::get<ListItemRecord>(decoded->records[3]).marker, L"2.");
    EXPECT_EQ(std::get<ListItemRecord>(decoded->records[3]).depth, 2);
    const auto& t = std::get<IpTable>(decoded->records[4]);
    // The decoded table's title is "Table" even though none was set before encoding.
    EXPECT_EQ(t.title, L"Table");
    EXPECT_EQ(t.rows, table.rows);
    EXPECT_EQ(t.html, table.html);
    EXPECT_EQ(std::get<IpPicture>(decoded->records[5]).source, picture.source);
    const auto& f = std::get<IpLatexFormula>(decoded->records[6]);
    EXPECT_EQ(f.formula, formula.formula);
    ASSERT_EQ(f.metadata.size(), 1u);
    EXPECT_EQ(f.metadata[0].field4, L"force");
    EXPECT_TRUE(std::holds_alternative<LineBreakRecord>(decoded->records[7]));
}

TEST(SectionRecords, MalformedPayloadsAreRejectedNotMisread)
{
    Section section;
    section.number = 1;
    section.records.push_back(HeadingRecord{1, L"x"});
    const std::string payload = EncodeSection(section);
    // Each strict prefix, down to the empty one, must fail, and so must one extra trailing byte;
    // the decoder accepts only the exact payload length.
    for (std::size_t cut = 0; cut < payload.size(); ++cut)
        EXPECT_FALSE(DecodeSection(payload.substr(0, cut), kFormatMajor)) << cut;
    EXPECT_FALSE(DecodeSection(payload + "x", kFormatMajor));
}

TEST(HeaderState, RoundTripsAsUtf16WithIdentifier)
{
    HeaderState state;
    state.documentGuid = NewGuid();
    // ipSize exceeds 32 bits, so narrowing the field anywhere on the way would show here.
    state.ipSize = 123456789012ull;
    state.sectionCount = 7;
    state.ipLastFrameCrc = 0xDEADBEEF;
    state.logSize = 99;
    state.logEntryCount = 8;
    state.logLastFrameCrc = 0x01020304;
    const std::string bytes = EncodeHeaderState(state);
    // The text starts with the UTF-16 little-endian byte-order mark.
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::wstring text = FromUtf16Le(std::string_view(bytes).substr(2));
    // The encoded text carries this fixed identifier text as well as the document's own GUID.
    EXPECT_NE(text.find(L"CEA263E6-A94D-4"), std::wstring::npos);
    EXPECT_NE(text.find(FormatGuid(state.documentGuid)), std::wstring::npos);

    auto read = DecodeHeaderState(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->documentGuid, state.documentGuid);
    EXPECT_EQ(read->ipSize, state.ipSize);
    EXPECT_EQ(read->sectionCount, 7u);
    EXPECT_EQ(read->ipLastFrameCrc, 0xDEADBEEF);
    EXPECT_EQ(read->logEntryCount, 8u);
    EXPECT_EQ(read->logLastFrameCrc, 0x01020304u);
}

TEST(HeaderState, DamagedOrForeignTextIsRejected)
{
    HeaderState state;
    state.documentGuid = NewGuid();
    const std::string bytes = EncodeHeaderState(state);
    EXPECT_FALSE(DecodeHeaderState(""));
    EXPECT_FALSE(DecodeHeaderState("Garbage data that is not valid header format\nMore garbage\n"));
    // Dropping the last two bytes removes one UTF-16 code unit; the shortened text must fail.
    EXPECT_FALSE(DecodeHeaderState(bytes.substr(0, bytes.size() - 2)));
    // Flips the low bit of every seventh byte after the mark (2, 9, 16, ...); each altered text
    // must be rejected, not misread.
    for (std::size_t i = 2; i < bytes.size(); i += 7)
    {
        std::string damaged = bytes;
        damaged[i] ^= 0x01;
        EXPECT_FALSE(DecodeHeaderState(damaged)) << "byte " << i;
    }
}

TEST(StatePaths, SiblingsReplaceTheExtension)
{
    struct Case
    {
        const char* ip;
        const char* binary;
        const char* header;
    } cases[] = {
        {"/d/test.ip", "/d/test.+BA_P", "/d/test.+BH"},
        {"/d/noext", "/d/noext.+BA_P", "/d/noext.+BH"},
        {"/d/a.b.ip", "/d/a.b.+BA_P", "/d/a.b.+BH"},
        {"/d/.hidden", "/d/.hidden.+BA_P", "/d/.hidden.+BH"},
    };
    // The state files sit beside the document. The last extension is replaced, and earlier dots
    // stay. A name with no extension gets the suffix added; this includes one that is only a
    // leading dot and a word.
    for (const auto& c : cases)
    {
        EXPECT_EQ(BinaryStatePath(c.ip), std::filesystem::path(c.binary));
        EXPECT_EQ(HeaderStatePath(c.ip), std::filesystem::path(c.header));
    }
}
