// Work shared with a helper thread: every item runs exactly once, and has
// when Finish returns; the helper takes items while the caller goes on
// adding them; without a helper the caller runs them all.
#include "common/SharedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        struct Runs
        {
            explicit Runs(std::size_t count) : times(count) {}
            std::vector<std::atomic<int>> times;
            std::mutex mutex;
            std::set<std::thread::id> threads;

            void Note(std::size_t item)
            {
                ++times[item];
                const std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
            }

            bool EachOnce() const
            {
                for (const auto& count : times)
                    if (count != 1)
                        return false;
                return true;
            }
        };

        template <typename Condition>
        bool WaitFor(Condition condition)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!condition() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return condition();
        }

        TEST(SharedWork, EveryItemRunsOnceBeforeFinishReturns)
        {
            HelperThread helper;
            for (std::size_t count : {0u, 1u, 2u, 3u, 17u, 1000u})
                for (std::size_t batch : {1u, 16u})
                    for (HelperThread* with : {&helper, static_cast<HelperThread*>(nullptr)})
                    {
                        Runs runs(2 * count);
                        auto work = [&](std::size_t& item) noexcept { runs.Note(item); };
                        SharedWork<std::size_t, decltype(work)> shared(with, work, batch);
                        // Two rounds through one queue, as the walk's pieces go.
                        for (std::size_t round = 0; round < 2; ++round)
                        {
                            for (std::size_t item = round * count; item < (round + 1) * count; ++item)
                                shared.Add(item);
                            shared.Finish();
                        }
                        EXPECT_TRUE(runs.EachOnce())
                            << count << " items, batches of " << batch << ", helper " << (with != nullptr);
                    }
        }

        TEST(SharedWork, TheHelperTakesItemsWhileTheyAreAdded)
        {
            HelperThread helper;
            Runs runs(1);
            auto work = [&](std::size_t& item) noexcept { runs.Note(item); };
            SharedWork<std::size_t, decltype(work)> shared(&helper, work, 1);
            shared.Add(0);
            EXPECT_TRUE(WaitFor([&] { return runs.times[0] == 1; })) << "the item waited for Finish";
            shared.Finish();
            EXPECT_TRUE(runs.EachOnce());
            EXPECT_EQ(runs.threads.count(std::this_thread::get_id()), 0u);
        }

        TEST(SharedWork, ABatchTheHelperHoldsIsSharedOnceTheCallerFinishes)
        {
            // Every item goes to the helper in one batch. While the helper
            // runs its first, the caller reaches Finish with nothing of its
            // own: it must get part of the rest, not wait for all of it.
            HelperThread helper;
            Runs runs(8);
            std::atomic<bool> finishing{false};
            std::atomic<int> taken{0};
            auto work = [&](std::size_t& item) noexcept {
                if (taken++ == 0)
                {
                    WaitFor([&] { return finishing.load(); });
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                else
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                runs.Note(item);
            };
            SharedWork<std::size_t, decltype(work)> shared(&helper, work, runs.times.size());
            for (std::size_t item = 0; item < runs.times.size(); ++item)
                shared.Add(item);
            ASSERT_TRUE(WaitFor([&] { return taken.load() == 1; })) << "the helper took nothing";
            finishing = true;
            shared.Finish();
            EXPECT_TRUE(runs.EachOnce());
            EXPECT_EQ(runs.threads.count(std::this_thread::get_id()), 1u) << "the caller ran none of the helper's batch";
        }

        TEST(SharedWork, BothThreadsTakeItemsAndWithoutHelperOnlyTheCaller)
        {
            // The first item taken waits until the other thread has taken
            // one: it returns only when both threads work on the items. The
            // others take a while, and all must be done when Finish returns.
            HelperThread helper;
            Runs runs(8);
            std::atomic<bool> secondThreadSeen{false};
            std::atomic<int> taken{0};
            auto work = [&](std::size_t& item) noexcept {
                if (taken++ != 0)
                {
                    secondThreadSeen = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    runs.Note(item);
                    return;
                }
                WaitFor([&] { return secondThreadSeen.load(); });
                runs.Note(item);
            };
            {
                SharedWork<std::size_t, decltype(work)> shared(&helper, work, 4);
                for (std::size_t item = 0; item < runs.times.size(); ++item)
                    shared.Add(item);
                shared.Finish();
                EXPECT_TRUE(runs.EachOnce());
                EXPECT_EQ(runs.threads.size(), 2u);
            }

            Runs alone(8);
            auto note = [&](std::size_t& item) noexcept { alone.Note(item); };
            SharedWork<std::size_t, decltype(note)> shared(nullptr, note, 1);
            for (std::size_t item = 0; item < alone.times.size(); ++item)
                shared.Add(item);
            EXPECT_EQ(alone.times[0], 0) << "without a helper, items run in Finish";
            shared.Finish();
            EXPECT_TRUE(alone.EachOnce());
            EXPECT_EQ(alone.threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}
