// A crash at any instant leaves the old or the new document, and concurrent
// writers never corrupt it. Crashes are modelled two ways: a fault hook in the
// platform layer that stops a change at each file operation in turn (also
// half way through a write), and writer processes (store_writer) killed
// mid-stream.
#include "Platform.h"
#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

using namespace store_test;
namespace fs = std::filesystem;
namespace platform = HtmlToIp::detail::platform;

namespace
{
    // Crashes at the n-th file operation (counting from 0) with the given action.
    class FaultAt
    {
    public:
        FaultAt(int targetStep, platform::FaultAction faultAction) : target(targetStep), action(faultAction)
        {
            previous = platform::SetFaultHook([this](const platform::FaultPoint& point) {
                const int index = seen++;
                if (index != target)
                    return platform::FaultAction::Proceed;
                if (action == platform::FaultAction::TornWrite && std::string_view(point.step) != "write")
                    return platform::FaultAction::Crash;
                return action;
            });
        }
        ~FaultAt() { platform::SetFaultHook(previous); }
        int seen = 0;

    private:
        int target;
        platform::FaultAction action;
        platform::FaultHook previous;
    };

    // Runs operation under a fault at step index; true when the fault fired.
    bool RunWithFault(int index, platform::FaultAction action, const std::function<void()>& operation)
    {
        FaultAt fault(index, action);
        try
        {
            operation();
        }
        catch (const platform::SimulatedCrash&)
        {
            return true;
        }
        return false;
    }

    int CountSteps(const std::function<void()>& operation)
    {
        FaultAt counter(-1, platform::FaultAction::Proceed);
        operation();
        return counter.seen;
    }

    void ResetDocument(const fs::path& ip)
    {
        StoreMessages messages;
        auto store = IpDocumentStore::Open(ip, messages);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->ResetToEmpty(messages));
    }

    struct Operation
    {
        const char* name;
        std::function<void(const fs::path&)> run;
        std::vector<std::vector<std::wstring>> allowedOutcomes; // from the document {one, two}
    };
}

TEST(CrashSafety, AFaultAtEveryStepLeavesTheOldOrTheNewDocument)
{
    const std::vector<std::wstring> before{L"one", L"two"};
    const Operation operations[] = {
        {"append", [](const fs::path& ip) { Append(ip, L"three"); }, {before, {L"one", L"two", L"three"}}},
        {"reset", [](const fs::path& ip) { ResetDocument(ip); }, {before, {}}},
    };
    for (const Operation& op : operations)
    {
        int steps = 0;
        {
            TempDirectory dir;
            Append(dir / "doc.ip", L"one");
            Append(dir / "doc.ip", L"two");
            steps = CountSteps([&] { op.run(dir / "doc.ip"); });
        }
        ASSERT_GT(steps, 3) << op.name;
        for (auto action : {platform::FaultAction::Crash, platform::FaultAction::TornWrite})
            for (int step = 0; step < steps; ++step)
            {
                SCOPED_TRACE(std::string(op.name) + " step " + std::to_string(step) +
                             (action == platform::FaultAction::Crash ? " crash" : " torn"));
                TempDirectory dir;
                const fs::path ip = dir / "doc.ip";
                ASSERT_TRUE(Append(ip, L"one"));
                ASSERT_TRUE(Append(ip, L"two"));
                EXPECT_TRUE(RunWithFault(step, action, [&] { op.run(ip); }));

                const auto after = SectionTexts(ip);
                EXPECT_NE(std::find(op.allowedOutcomes.begin(), op.allowedOutcomes.end(), after),
                          op.allowedOutcomes.end());
                // The next writer repairs whatever the crash left and carries on.
                ASSERT_TRUE(Append(ip, L"next"));
                auto expected = after;
                expected.push_back(L"next");
                EXPECT_EQ(SectionTexts(ip), expected);
                ExpectConsistent(ip);
                EXPECT_EQ(dir.FileNames(), (std::set<std::string>{"doc.ip", "doc.+BA_P", "doc.+BH"}));
            }
    }
}

TEST(CrashSafety, AFaultWhileCreatingTheDocumentNeverLeavesAnUnreadableOne)
{
    int steps = 0;
    {
        TempDirectory dir;
        steps = CountSteps([&] { Append(dir / "doc.ip", L"one"); });
    }
    for (int step = 0; step < steps; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        TempDirectory dir;
        const fs::path ip = dir / "doc.ip";
        RunWithFault(step, platform::FaultAction::TornWrite, [&] { Append(ip, L"one"); });
        std::vector<std::wstring> after;
        if (fs::exists(ip))
            after = SectionTexts(ip);
        EXPECT_TRUE(after.empty() || after == std::vector<std::wstring>{L"one"});
        ASSERT_TRUE(Append(ip, L"next"));
        after.push_back(L"next");
        EXPECT_EQ(SectionTexts(ip), after);
        ExpectConsistent(ip);
    }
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
