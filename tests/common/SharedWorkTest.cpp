// Work shared with a helper thread: every item runs exactly once, on both
// threads when there is a helper, on the caller's alone when there is none.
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

        TEST(SharedWork, EveryItemRunsOnceWhateverTheCount)
        {
            HelperThread helper;
            for (std::size_t count : {0u, 1u, 2u, 3u, 1000u})
                for (HelperThread* with : {&helper, static_cast<HelperThread*>(nullptr)})
                {
                    Runs runs(count);
                    auto work = [&](std::size_t item) noexcept { runs.Note(item); };
                    ShareWork(with, count, work);
                    EXPECT_TRUE(runs.EachOnce()) << count << " items, helper " << (with != nullptr);
                }
        }

        TEST(SharedWork, BothThreadsTakeItemsAndWithoutHelperOnlyTheCaller)
        {
            // The first item taken waits until the other thread has taken
            // one: it returns only when both threads work on the items. The
            // others take a while, and all must be done when ShareWork returns.
            HelperThread helper;
            Runs runs(8);
            std::atomic<bool> secondThreadSeen{false};
            std::atomic<int> taken{0};
            auto work = [&](std::size_t item) noexcept {
                if (taken++ != 0)
                {
                    secondThreadSeen = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    runs.Note(item);
                    return;
                }
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!secondThreadSeen && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                runs.Note(item);
            };
            ShareWork(&helper, runs.times.size(), work);
            EXPECT_TRUE(runs.EachOnce());
            EXPECT_EQ(runs.threads.size(), 2u);

            Runs alone(8);
            auto note = [&](std::size_t item) noexcept { alone.Note(item); };
            ShareWork(nullptr, alone.times.size(), note);
            EXPECT_TRUE(alone.EachOnce());
            EXPECT_EQ(alone.threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}
