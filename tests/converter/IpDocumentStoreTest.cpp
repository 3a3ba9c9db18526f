// The document store: appends, the state files, and recovery from damage.
#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include "common/Unicode.h"

#include <functional>

using namespace store_test;
namespace fs = std::filesystem;

namespace
{
    // Joins the warnings into one UTF-8 string, one warning per line, so a failed expectation
    // prints them all readably.
    std::string Narrow(const std::vector<std::wstring>& texts)
    {
        std::string out;
        for (const auto& t : texts)
            out += ToUtf8(t) + "\n";
        return out;
    }

    // Returns true if any warning contains the fragment anywhere in its text; an empty list yields
    // false.
    bool AnyContains(const std::vector<std::wstring>& texts, const std::wstring& part)
    {
        for (const auto& t : texts)
            if (t.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    // Returns an empty string when the document cannot be read, so a later comparison against a
    // real GUID fails rather than throwing.
    std::string DocumentGuidOf(const fs::path& ip)
    {
        auto document = ReadIpDocument(ip);
        return document ? ToUtf8(FormatGuid(document->header.documentGuid)) : std::string();
    }
}

// Three appends in a row: each must succeed without warnings, strictly grow the binary state file,
// keep the document GUID unchanged, and leave the header state file naming that GUID.
TEST(IpDocumentStore, AppendsSectionsInOrderAndKeepsStateBeside)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    std::uintmax_t lastLogSize = 0;
    std::string guid;
    for (const wchar_t* text : {L"one", L"two", L"three"})
    {
        std::vector<std::wstring> warnings;
        ASSERT_TRUE(Append(ip, text, &warnings));
        EXPECT_TRUE(warnings.empty()) << Narrow(warnings);
        const std::uintmax_t logSize = fs::file_size(BinaryStatePath(ip));
        EXPECT_GT(logSize, lastLogSize);
        lastLogSize = logSize;
        // The GUID is captured after the first append; every later iteration checks that appending
        // never changes it.
        if (guid.empty())
            guid = DocumentGuidOf(ip);
        EXPECT_EQ(DocumentGuidOf(ip), guid);
        // Drops the first two bytes of the header state file, then decodes the rest as UTF-16LE
        // before searching it.
        const std::wstring header = FromUtf16Le(std::string_view(ReadAll(HeaderStatePath(ip))).substr(2));
        EXPECT_NE(header.find(L"CEA263E6-A94D-4"), std::wstring::npos);
        EXPECT_NE(header.find(FromUtf8(guid)), std::wstring::npos);
    }
    EXPECT_EQ(SectionTexts(ip), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    // Exactly the document and its two state files may exist; any leftover temporary or
    // moved-aside file would fail here.
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"doc.ip", "doc.+BA_P", "doc.+BH"}));
    ExpectConsistent(ip);
}

// The first store keeps its lock while `holder` lives, so the second open with a 50 ms wait must
// time out with an error-level message.
TEST(IpDocumentStore, SecondWriterWaitsThenGivesUpWithAnError)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    StoreWarnings first;
    auto holder = OpenStore(ip, first);
    ASSERT_TRUE(holder);
    StoreWarnings second;
    const auto blocked = OpenStore(ip, second, std::chrono::milliseconds(50));
    ASSERT_FALSE(blocked);
    EXPECT_NE(ErrorText(blocked.error()).find(L"Error"), std::wstring::npos);
    // Resetting the held store releases its lock, after which an open with the default wait
    // succeeds.
    holder->reset();
    EXPECT_TRUE(OpenStore(ip, second));
}

// One damage scenario: a name for the test, a function that damages the files of a three-section
// document, the sections expected to survive, and a fragment expected in the warnings.
struct RecoveryCase
{
    const char* name;
    std::function<void(const fs::path& ip)> damage;
    std::vector<std::wstring> survivingTexts;
    const wchar_t* warning; // a part of one warning
};

// Names the case in test output (and keeps discovered test names stable).
void PrintTo(const RecoveryCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreRecovery : public ::testing::TestWithParam<RecoveryCase>
{
};

// Builds a document with sections "one", "two" and "three", applies the damage, then appends
// "four". Recovery must succeed with warnings only, none of them error-level. It must keep the
// surviving sections in order and preserve the original GUID.
TEST_P(StoreRecovery, KeepsWhatRemainsReadableAndCarriesOn)
{
    const RecoveryCase& c = GetParam();
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    for (const wchar_t* text : {L"one", L"two", L"three"})
        ASSERT_TRUE(Append(ip, text));
    const std::string guid = DocumentGuidOf(ip);

    c.damage(ip);

    std::vector<std::wstring> warnings;
    ASSERT_TRUE(Append(ip, L"four", &warnings));
    EXPECT_TRUE(AnyContains(warnings, c.warning)) << Narrow(warnings);
    for (const auto& w : warnings)
        EXPECT_EQ(w.find(L"Error"), std::wstring::npos);
    std::vector<std::wstring> expected = c.survivingTexts;
    expected.push_back(L"four");
    EXPECT_EQ(SectionTexts(ip), expected);
    EXPECT_EQ(DocumentGuidOf(ip), guid);
    ExpectConsistent(ip);
}

// The test name of each case is taken from its `name` field, so every case name must be a valid,
// unique test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Damage, StoreRecovery,
    ::testing::Values(
        RecoveryCase{"MissingBinaryState", [](const fs::path& ip) { fs::remove(BinaryStatePath(ip)); },
                     {L"one", L"two", L"three"}, L"was missing"},
        RecoveryCase{"GarbageHeaderState",
                     [](const fs::path& ip) {
                         // Overwrites the header state file with text that cannot be parsed as its
                         // format.
                         WriteAll(HeaderStatePath(ip), "Garbage data that is not valid header format\nMore garbage\n");
                     },
                     {L"one", L"two", L"three"}, L"damaged"},
        RecoveryCase{"MissingHeaderState", [](const fs::path& ip) { fs::remove(HeaderStatePath(ip)); },
                     {L"one", L"two", L"three"}, L"was missing"},
        RecoveryCase{"TornLogTail",
                     [](const fs::path& ip) {
                         // Cutting 5 bytes leaves a partial final record in the binary state file,
                         // which recovery must drop while keeping all three sections.
                         fs::resize_file(BinaryStatePath(ip), fs::file_size(BinaryStatePath(ip)) - 5);
                     },
                     {L"one", L"two", L"three"}, L"incomplete tail of the binary state file"},
        RecoveryCase{"DocumentCutInsideLastSectionIsRestoredFromLog",
                     [](const fs::path& ip) { fs::resize_file(ip, fs::file_size(ip) - 10); },
                     {L"one", L"two", L"three"}, L"restored"},
        RecoveryCase{"DocumentCutAndLogLost",
                     [](const fs::path& ip) {
                         // Cutting 10 bytes from the document lands inside the last section; with
                         // the log also gone, "three" cannot be rebuilt and is discarded.
                         fs::resize_file(ip, fs::file_size(ip) - 10);
                         fs::remove(BinaryStatePath(ip));
                     },
                     {L"one", L"two"}, L"discarded"},
        RecoveryCase{"DocumentDeletedIsRestoredFromLog", [](const fs::path& ip) { fs::remove(ip); },
                     {L"one", L"two", L"three"}, L"restored"},
        RecoveryCase{"ForeignFileAtDocumentPathIsMovedAside",
                     [](const fs::path& ip) { WriteAll(ip, "<html>not an IP document</html>"); },
                     {L"one", L"two", L"three"}, L"was not an IP document"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file at the document path that is not an IP document is renamed to `doc.ip.invalid-1` with its
// bytes unchanged. The single warning names the new file, and a fresh document holding only "one"
// takes its place.
TEST(IpDocumentStore, ForeignFileIsKeptByteForByte)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    WriteAll(ip, "precious user data");
    std::vector<std::wstring> warnings;
    ASSERT_TRUE(Append(ip, L"one", &warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(L"doc.ip.invalid-1"), std::wstring::npos);
    EXPECT_EQ(ReadAll(dir / "doc.ip.invalid-1"), "precious user data");
    EXPECT_EQ(SectionTexts(ip), std::vector<std::wstring>{L"one"});

    // A second foreign file gets the next free name.
    WriteAll(ip, "more data");
    // With both state files removed, the foreign bytes are the only thing at the path; since
    // `invalid-1` is already taken, they must go to `invalid-2`.
    fs::remove(BinaryStatePath(ip));
    fs::remove(HeaderStatePath(ip));
    ASSERT_TRUE(Append(ip, L"two"));
    EXPECT_EQ(ReadAll(dir / "doc.ip.invalid-2"), "more data");
}

// A valid header whose major version is one above `kFormatMajor` must make the open fail with an
// error naming the version. The file's bytes must stay exactly as written.
TEST(IpDocumentStore, NewerFormatVersionIsLeftUntouched)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    FileHeader header;
    header.major = kFormatMajor + 1;
    header.documentGuid = NewGuid();
    // The bytes after the header are arbitrary; the open must refuse before interpreting them.
    const std::string bytes = EncodeFileHeader(header) + "future frames";
    WriteAll(ip, bytes);
    StoreWarnings warnings;
    const auto store = OpenStore(ip, warnings);
    ASSERT_FALSE(store);
    EXPECT_NE(ErrorText(store.error()).find(L"Error"), std::wstring::npos);
    EXPECT_NE(ErrorText(store.error()).find(L"was written by version"), std::wstring::npos);
    EXPECT_EQ(ReadAll(ip), bytes);
}

// ResetToEmpty must drop all sections yet keep the GUID, and it must shrink the binary state file.
TEST(IpDocumentStore, ResetKeepsIdentityCompactsTheLogAndOldSectionsStayGone)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    ASSERT_TRUE(Append(ip, L"old one"));
    ASSERT_TRUE(Append(ip, L"old two"));
    const std::string guid = DocumentGuidOf(ip);
    const auto logBefore = fs::file_size(BinaryStatePath(ip));
    {
        StoreWarnings warnings;
        auto store = OpenStore(ip, warnings);
        ASSERT_TRUE(store);
        // The store lives only inside this block, so its lock is released before the checks below
        // read the files.
        ASSERT_TRUE((*store)->ResetToEmpty());
    }
    EXPECT_TRUE(SectionTexts(ip).empty());
    EXPECT_EQ(DocumentGuidOf(ip), guid);
    EXPECT_LT(fs::file_size(BinaryStatePath(ip)), logBefore); // nothing before a reset is kept
    ExpectConsistent(ip);

    // Recovery after the reset must not bring the old sections back.
    fs::remove(HeaderStatePath(ip));
    // With the header state file gone, this append has to recover from the log; since the reset
    // compacted the log, only the new section may appear.
    ASSERT_TRUE(Append(ip, L"new"));
    EXPECT_EQ(SectionTexts(ip), std::vector<std::wstring>{L"new"});
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"doc.ip", "doc.+BA_P", "doc.+BH"}));
}

// A frame of kind 99, unknown to this reader, is appended after a valid section.
TEST(IpDocumentStore, UnknownFrameKindsFromLaterVersionsAreSkippedByTheReader)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    ASSERT_TRUE(Append(ip, L"one"));
    {
        // The stream is closed at the end of this block, so its bytes are on disk before the
        // document is read.
        std::ofstream out(ip, std::ios::binary | std::ios::app);
        out << EncodeFrame(99, "annotation of a later version");
    }
    auto document = ReadIpDocument(ip);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->sections.size(), 1u);
    // The unknown frame still counts as committed rather than as a torn tail, so the committed
    // size reaches the end of the file.
    EXPECT_EQ(document->committedSize, document->fileSize);
}

// The open that Convert makes while it prepares a file: it opens a sound
// document without writing, and gives way (writing nothing, keeping no lock)
// wherever Open would create, repair, clean up or wait.
TEST(IpDocumentStore, AnOpenThatMayNotWriteOpensOnlyASoundDocument)
{
    // One preparation of the directory. `opens` is true when OpenIfSound is expected to return a
    // non-null store rather than give way.
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        bool opens;
    };
    const auto appendOne = [](const fs::path& ip) { ASSERT_TRUE(Append(ip, L"one")); };
    const std::vector<Case> cases = {
        {"a sound document", appendOne, true},
        {"no document yet", [](const fs::path&) {}, false},
        {"a file that is not an IP document, without state files",
         [](const fs::path& ip) { WriteAll(ip, "<html></html>"); }, false},
        {"a document replaced by a file that is not one",
         [&](const fs::path& ip) {
             appendOne(ip);
             WriteAll(ip, "<html></html>");
         },
         false},
        {"the header state file missing",
         [&](const fs::path& ip) {
             appendOne(ip);
             fs::remove(HeaderStatePath(ip));
         },
         false},
        {"the binary state file missing",
         [&](const fs::path& ip) {
             appendOne(ip);
             fs::remove(BinaryStatePath(ip));
         },
         false},
        {"the last section damaged",
         [&](const fs::path& ip) {
             appendOne(ip);
             ASSERT_TRUE(Append(ip, L"two"));
             std::string bytes = ReadAll(ip);
             // XOR with 0x5A always changes the byte; 20 bytes from the end falls inside the last
             // section written.
             bytes[bytes.size() - 20] ^= 0x5A;
             WriteAll(ip, bytes);
         },
         false},
        {"the leftover of an interrupted atomic write",
         [&](const fs::path& ip) {
             appendOne(ip);
             // Places a file at the temporary path of an atomic write for the header state file,
             // as if that write had been interrupted.
             WriteAll(platform::AtomicTempPathFor(HeaderStatePath(ip)), "partial");
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const fs::path ip = dir / "doc.ip";
        c.prepare(ip);
        // Snapshot of the directory, compared after the open to prove OpenIfSound created, changed
        // and removed nothing.
        const auto before = FilesIn(dir.path());
        {
            // Giving way is reported as success holding a null store; only a real failure takes
            // the error branch.
            auto store = IpDocumentStore::OpenIfSound(platform::SystemFileSystem(), ip);
            ASSERT_TRUE(store) << ToUtf8(ErrorText(store.error()));
            EXPECT_EQ(*store != nullptr, c.opens);
        }
        EXPECT_EQ(FilesIn(dir.path()), before) << "the open wrote";
        // Nothing stays locked: an open that may not wait gets the document.
        StoreWarnings warnings;
        // A zero-wait open succeeds only if no lock is left behind. In the empty-directory case
        // this open is what creates the document.
        EXPECT_TRUE(OpenStore(ip, warnings, std::chrono::milliseconds(0)));
    }
}

// While another store holds the document, OpenIfSound must return null rather than wait. Once that
// holder is gone, its store appends exactly like one from a normal open.
TEST(IpDocumentStore, AnOpenThatMayNotWriteAppendsLikeOpenAndGivesWayToAnotherWriter)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    ASSERT_TRUE(Append(ip, L"one"));
    {
        StoreWarnings warnings;
        auto holder = OpenStore(ip, warnings);
        ASSERT_TRUE(holder && *holder);
        auto store = IpDocumentStore::OpenIfSound(platform::SystemFileSystem(), ip);
        ASSERT_TRUE(store);
        EXPECT_EQ(*store, nullptr) << "opened a document that another writer holds";
    }
    {
        auto store = IpDocumentStore::OpenIfSound(platform::SystemFileSystem(), ip);
        ASSERT_TRUE(store && *store);
        Section section = TextSection(L"two");
        StoreWarnings warnings;
        // Appending to a sound document opened this way must produce no warnings.
        ASSERT_TRUE((*store)->AppendSection(section, L"two.html", warnings));
        EXPECT_TRUE(warnings.empty());
    }
    EXPECT_EQ(SectionTexts(ip), (std::vector<std::wstring>{L"one", L"two"}));
    ExpectConsistent(ip);
}
