// A crash at any instant leaves the old or the new document once the next
// writer has opened it, and concurrent writers never corrupt it. Crashes are
// modelled three ways: a file system that stops a change at each file
// operation in turn (also half way through a write), the same followed by a
// power loss that takes back whatever was not flushed, and writer processes
// (store_writer) killed mid-stream.
#include "FaultInjectingFileSystem.h"
#include "Platform.h"
#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace store_test;
using fault_injection::FaultAction;
using fault_injection::FaultInjectingFileSystem;
using fault_injection::Loss;
using fault_injection::SimulatedCrash;
namespace fs = std::filesystem;

namespace
{
    using StoreOperation = std::function<void(platform::FileSystem&)>;

    // Runs operation on files under a fault at step index; true when the fault fired.
    bool RunWithFault(FaultInjectingFileSystem& files, int index, FaultAction action, const StoreOperation& operation)
    {
        files.FailAt(index, action);
        try
        {
            operation(files);
        }
        catch (const SimulatedCrash&)
        {
            return true;
        }
        return false;
    }

    bool RunWithFault(int index, FaultAction action, const StoreOperation& operation)
    {
        FaultInjectingFileSystem files;
        return RunWithFault(files, index, action, operation);
    }

    // The section texts after the next writer has appended "next" (checked
    // to be last), without it.
    std::vector<std::wstring> TextsAfterTheNextAppend(const fs::path& ip)
    {
        EXPECT_TRUE(Append(ip, L"next"));
        auto texts = SectionTexts(ip);
        EXPECT_FALSE(texts.empty());
        if (!texts.empty())
        {
            EXPECT_EQ(texts.back(), L"next");
            texts.pop_back();
        }
        return texts;
    }

    int CountSteps(const StoreOperation& operation)
    {
        FaultInjectingFileSystem counter;
        operation(counter);
        return counter.StepsSeen();
    }

    void ResetDocument(const fs::path& ip, platform::FileSystem& files)
    {
        StoreWarnings warnings;
        auto store = IpDocumentStore::Open(files, ip, warnings);
        ASSERT_TRUE(store);
        ASSERT_TRUE((*store)->ResetToEmpty());
    }

    // The files in dir after a crash and the next writer.
    std::set<std::string> StoreFileNames(const TempDirectory& dir)
    {
        std::set<std::string> names = dir.FileNames();
#ifdef _WIN32
        // Windows rebuilds the binary state file in place (it cannot rename
        // over the open, locked one), so a crash in the middle can leave it
        // unreadable; the next writer keeps that copy aside rather than
        // delete it.
        std::erase_if(names, [](const std::string& name) {
            return name.rfind("doc.+BA_P.orphaned-", 0) == 0 || name.rfind("doc.+BA_P.damaged-", 0) == 0;
        });
#endif
        return names;
    }

    struct Operation
    {
        const char* name;
        std::function<void(const fs::path&, platform::FileSystem&)> run;
        std::vector<std::vector<std::wstring>> allowedOutcomes; // from the document {one, two}
    };
}

TEST(CrashSafety, AFaultAtEveryStepLeavesTheOldOrTheNewDocument)
{
    const std::vector<std::wstring> before{L"one", L"two"};
    const Operation operations[] = {
        {"append",
         [](const fs::path& ip, platform::FileSystem& files) { Append(ip, L"three", nullptr, files); },
         {before, {L"one", L"two", L"three"}}},
        {"reset", [](const fs::path& ip, platform::FileSystem& files) { ResetDocument(ip, files); }, {before, {}}},
    };
    for (const Operation& op : operations)
    {
        int steps = 0;
        {
            TempDirectory dir;
            Append(dir / "doc.ip", L"one");
            Append(dir / "doc.ip", L"two");
            steps = CountSteps([&](platform::FileSystem& files) { op.run(dir / "doc.ip", files); });
        }
        ASSERT_GT(steps, 3) << op.name;
        for (auto action : {FaultAction::Crash, FaultAction::TornWrite})
            for (int step = 0; step < steps; ++step)
            {
                SCOPED_TRACE(std::string(op.name) + " step " + std::to_string(step) +
                             (action == FaultAction::Crash ? " crash" : " torn"));
                TempDirectory dir;
                const fs::path ip = dir / "doc.ip";
                ASSERT_TRUE(Append(ip, L"one"));
                ASSERT_TRUE(Append(ip, L"two"));
                EXPECT_TRUE(RunWithFault(step, action, [&](platform::FileSystem& files) { op.run(ip, files); }));

                // A reader that comes before the next writer sees the old or
                // the new document; the next writer repairs whatever the
                // crash left, settles on one of the two and carries on.
                const auto isAllowed = [&](const std::vector<std::wstring>& texts) {
                    return std::find(op.allowedOutcomes.begin(), op.allowedOutcomes.end(), texts) !=
                           op.allowedOutcomes.end();
                };
                EXPECT_TRUE(isAllowed(SectionTexts(ip)));
                EXPECT_TRUE(isAllowed(TextsAfterTheNextAppend(ip)));
                ExpectConsistent(ip);
                EXPECT_EQ(StoreFileNames(dir), (std::set<std::string>{"doc.ip", "doc.+BA_P", "doc.+BH"}));
            }
    }
}

TEST(CrashSafety, AFaultWhileCreatingTheDocumentNeverLeavesAnUnreadableOne)
{
    int steps = 0;
    {
        TempDirectory dir;
        steps = CountSteps([&](platform::FileSystem& files) { Append(dir / "doc.ip", L"one", nullptr, files); });
    }
    for (int step = 0; step < steps; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        TempDirectory dir;
        const fs::path ip = dir / "doc.ip";
        RunWithFault(step, FaultAction::TornWrite,
                     [&](platform::FileSystem& files) { Append(ip, L"one", nullptr, files); });
        const auto isAllowed = [](const std::vector<std::wstring>& texts) {
            return texts.empty() || texts == std::vector<std::wstring>{L"one"};
        };
        if (fs::exists(ip))
        {
            EXPECT_TRUE(isAllowed(SectionTexts(ip)));
        }
        EXPECT_TRUE(isAllowed(TextsAfterTheNextAppend(ip)));
        ExpectConsistent(ip);
    }
}

// A power loss at any step of an append, a reset or the creation of a
// document (or just after it returned) takes back every change that was not
// flushed, in any of the ways a disk may: the next writer still finds the
// old or the new document, and the new one whenever the operation returned.
TEST(CrashSafety, APowerLossAtAnyStepLeavesTheOldOrTheNewDocument)
{
    const std::vector<std::wstring> before{L"one", L"two"};
    const auto prepareTwo = [](const fs::path& ip) {
        ASSERT_TRUE(Append(ip, L"one"));
        ASSERT_TRUE(Append(ip, L"two"));
    };
    const struct
    {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        std::function<void(const fs::path&, platform::FileSystem&)> run;
        std::vector<std::vector<std::wstring>> allowedOutcomes; // the last one is the operation's result
    } operations[] = {
        {"append", prepareTwo,
         [](const fs::path& ip, platform::FileSystem& files) { ASSERT_TRUE(Append(ip, L"three", nullptr, files)); },
         {before, {L"one", L"two", L"three"}}},
        {"reset", prepareTwo, [](const fs::path& ip, platform::FileSystem& files) { ResetDocument(ip, files); },
         {before, {}}},
        {"create", [](const fs::path&) {},
         [](const fs::path& ip, platform::FileSystem& files) { ASSERT_TRUE(Append(ip, L"one", nullptr, files)); },
         {{}, {L"one"}}},
    };
    const Loss losses[] = {
        {.keepNames = false, .keptChangesPerFile = 0, .zerosWhereLost = false},
        {.keepNames = false, .keptChangesPerFile = 0, .zerosWhereLost = true},
        {.keepNames = true, .keptChangesPerFile = 0, .zerosWhereLost = false},
        {.keepNames = true, .keptChangesPerFile = 0, .zerosWhereLost = true},
        {.keepNames = true, .keptChangesPerFile = 1, .zerosWhereLost = true},
        {.keepNames = false, .keptChangesPerFile = 2, .zerosWhereLost = false},
    };
    for (const auto& op : operations)
    {
        int steps = 0;
        {
            TempDirectory dir;
            op.prepare(dir / "doc.ip");
            steps = CountSteps([&](platform::FileSystem& files) { op.run(dir / "doc.ip", files); });
        }
        for (int step = 0; step <= steps; ++step)
            for (std::size_t l = 0; l < std::size(losses); ++l)
            {
                SCOPED_TRACE(std::string(op.name) + " step " + std::to_string(step) + " loss " + std::to_string(l));
                TempDirectory dir;
                const fs::path ip = dir / "doc.ip";
                op.prepare(ip);
                FaultInjectingFileSystem files;
                files.WatchForPowerLoss(dir.path());
                const bool crashed =
                    RunWithFault(files, step, FaultAction::Crash, [&](platform::FileSystem& f) { op.run(ip, f); });
                EXPECT_EQ(crashed, step < steps);
                files.PowerLoss(losses[l]);

                const auto texts = TextsAfterTheNextAppend(ip);
                if (crashed)
                {
                    EXPECT_NE(std::find(op.allowedOutcomes.begin(), op.allowedOutcomes.end(), texts),
                              op.allowedOutcomes.end());
                }
                else
                {
                    EXPECT_EQ(texts, op.allowedOutcomes.back());
                }
                ExpectConsistent(ip);
                EXPECT_EQ(StoreFileNames(dir), (std::set<std::string>{"doc.ip", "doc.+BA_P", "doc.+BH"}));
            }
    }
}

// The disk may write a later part of a file out before an earlier one: a
// power loss can keep the last section written to the document while losing
// one before it. The next writer must notice, even when the document is too
// large for an open to read it whole.
TEST(CrashSafety, APowerLossThatKeepsALaterWriteButNotAnEarlierOneLosesNothing)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    const std::wstring large(3 * IpDocumentStore::kCheckBytesPerOpen, L'x');
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Append(ip, large));
    FaultInjectingFileSystem files;
    files.WatchForPowerLoss(dir.path());
    ASSERT_TRUE(Append(ip, L"earlier", nullptr, files));
    ASSERT_TRUE(Append(ip, L"later", nullptr, files));
    files.PowerLoss({.keepNames = true, .keptChangesPerFile = 1, .lastChangesKept = true, .zerosWhereLost = true});

    EXPECT_EQ(TextsAfterTheNextAppend(ip), (std::vector<std::wstring>{large, large, large, L"earlier", L"later"}));
    ExpectConsistent(ip);
}

namespace
{
    // Starts store_writer appending "<tag><i>" for i = 0, 1, ... up to count
    // (forever when count < 0); the child's id, or 0 with a test failure.
    long StartWriter(const fs::path& ip, const std::string& tag, int count)
    {
        std::string error;
        const std::string directory = ip.parent_path().string();
        const long child =
            utb::StartChild(STORE_WRITER_PATH, {ip.string(), tag, std::to_string(count)}, directory, directory, error);
        EXPECT_GT(child, 0) << error;
        return child > 0 ? child : 0;
    }

    std::uintmax_t SizeOf(const fs::path& path)
    {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        return ec ? 0 : size;
    }
}

TEST(CrashSafety, KillingAWriterProcessAtRandomPointsLosesNoCommittedSection)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    for (int round = 0; round < 6; ++round)
    {
        const std::size_t before = fs::exists(ip) ? SectionTexts(ip).size() : 0;
        const std::uintmax_t sizeBefore = SizeOf(ip);
        const long child = StartWriter(ip, "r" + std::to_string(round) + "-", -1);
        ASSERT_NE(child, 0);
        // Once the writer is under way (starting a process may take longer
        // than the delays below), let it go on for a while, then kill it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (SizeOf(ip) == sizeBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + 13000 * round));
        utb::KillChild(child);
        utb::WaitForChild(child);

        // Whatever the kill interrupted, the document holds the sections that
        // were committed, in order, without gaps.
        ASSERT_TRUE(Append(ip, L"parent"));
        const auto texts = SectionTexts(ip);
        ASSERT_GT(texts.size(), before);
        EXPECT_EQ(texts.back(), L"parent");
        for (std::size_t i = before; i + 1 < texts.size(); ++i)
            EXPECT_EQ(texts[i], FromUtf8("r" + std::to_string(round) + "-" + std::to_string(i - before)));
        ExpectConsistent(ip);
    }
}

TEST(CrashSafety, ConcurrentWriterProcessesNeverCorruptTheDocument)
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    constexpr int kWriters = 4;
    constexpr int kSectionsEach = 15;
    std::vector<long> children;
    for (int w = 0; w < kWriters; ++w)
        children.push_back(StartWriter(ip, "w" + std::to_string(w) + "-", kSectionsEach));
    for (long child : children)
    {
        if (child == 0)
            continue;
        const utb::ChildOutcome outcome = utb::WaitForChild(child);
        EXPECT_EQ(outcome.kind, utb::ChildOutcome::Kind::Exited) << outcome.detail;
        EXPECT_EQ(outcome.code, 0);
    }
    const auto texts = SectionTexts(ip);
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kWriters * kSectionsEach));
    // Each writer's sections appear once each, in the order it wrote them.
    std::map<std::string, int> nextOf;
    for (const auto& text : texts)
    {
        const std::string narrow = ToUtf8(text);
        const std::string writer = narrow.substr(0, narrow.find('-') + 1);
        EXPECT_EQ(narrow, writer + std::to_string(nextOf[writer]++));
    }
    ExpectConsistent(ip);
    EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"doc.ip", "doc.+BA_P", "doc.+BH"}));
}

// Recovery rewrites files too: a fault at any step of repairing damage (and
// of the append that follows) loses no intact section, and the next writer
// finishes the repair.
TEST(CrashSafety, AFaultAtEveryStepOfARecoveryLosesNoIntactSection)
{
    const auto flip = [](const fs::path& path, const std::string& marker) {
        std::string bytes = ReadAll(path);
        const auto at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 1] ^= 0x20;
        WriteAll(path, bytes);
    };
    const std::pair<const char*, std::function<void(const fs::path&)>> damages[] = {
        {"document frame", [&](const fs::path& ip) { flip(ip, "first-section"); }},
        {"log frame", [&](const fs::path& ip) { flip(BinaryStatePath(ip), "second-section"); }},
        {"log deleted", [](const fs::path& ip) { fs::remove(BinaryStatePath(ip)); }},
        {"document deleted", [](const fs::path& ip) { fs::remove(ip); }},
    };
    const std::vector<std::wstring> withoutThree{L"first-section", L"second-section", L"next"};
    const std::vector<std::wstring> withThree{L"first-section", L"second-section", L"three", L"next"};
    for (const auto& [name, damage] : damages)
    {
        const auto prepare = [&, damage = damage](const fs::path& ip) {
            ASSERT_TRUE(Append(ip, L"first-section"));
            ASSERT_TRUE(Append(ip, L"second-section"));
            damage(ip);
        };
        int steps = 0;
        {
            TempDirectory dir;
            prepare(dir / "doc.ip");
            steps = CountSteps([&](platform::FileSystem& files) { Append(dir / "doc.ip", L"three", nullptr, files); });
        }
        for (auto action : {FaultAction::Crash, FaultAction::TornWrite})
            for (int step = 0; step < steps; ++step)
            {
                SCOPED_TRACE(std::string(name) + " step " + std::to_string(step) +
                             (action == FaultAction::Crash ? " crash" : " torn"));
                TempDirectory dir;
                const fs::path ip = dir / "doc.ip";
                prepare(ip);
                RunWithFault(step, action, [&](platform::FileSystem& files) { Append(ip, L"three", nullptr, files); });
                ASSERT_TRUE(Append(ip, L"next"));
                const auto texts = SectionTexts(ip);
                EXPECT_TRUE(texts == withoutThree || texts == withThree);
                ExpectConsistent(ip);
                for (const auto& file : dir.FileNames())
                    EXPECT_TRUE(file == "doc.ip" || file == "doc.+BA_P" || file == "doc.+BH" ||
                                file.rfind("doc.ip.damaged-", 0) == 0 || file.rfind("doc.+BA_P.damaged-", 0) == 0)
                        << file;
            }
    }
}
