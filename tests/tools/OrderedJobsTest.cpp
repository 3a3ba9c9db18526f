// htmltoip -j: jobs prepared on several threads, finished strictly in order,
// with a bounded number waiting.
#include "OrderedJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using htmltoip_tool::RunInOrder;

#include "OrderedJobsTestSupport.h"

TEST(OrderedJobs, FinishesInOrderWhenLaterJobsAreReadyFirst)
{
    // The first job of every group of four waits until the other three are
    // prepared, so jobs are ready in the order 1 2 3 0, 5 6 7 4, ...
    constexpr std::size_t kThreads = 4, kCount = 12;
    // Guards ready, which prepare calls on worker threads append to; the condition variable waits
    // on it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> ready;
    const auto prepare = [&](std::size_t i) {
        std::unique_lock lock(mutex);
        if (i % kThreads == 0)
        {
            // Waits at most 60 seconds, so a runner that never prepares four jobs at once fails
            // here instead of hanging.
            const bool othersReady = changed.wait_for(lock, std::chrono::seconds(60), [&] {
                // For i = 4 this counts 5, 6 and 7 among the ready jobs, and needs all three.
                return std::count_if(ready.begin(), ready.end(), [&](std::size_t r) { return r > i && r < i + kThreads; }) ==
                       static_cast<long>(kThreads - 1);
            });
            EXPECT_TRUE(othersReady) << "jobs " << i + 1 << " to " << i + kThreads - 1 << " never ran beside job " << i;
        }
        // Pushed only after the wait, so job 0 becomes ready after 1, 2 and 3.
        ready.push_back(i);
        changed.notify_all();
        // The value depends on i, so the finish can tell it got its own job's result.
        return i * 10;
    };
    std::vector<std::size_t> finished;
    RunInOrder(kCount, kThreads, prepare, [&](std::size_t i, std::size_t prepared) {
        EXPECT_EQ(prepared, i * 10);
        finished.push_back(i);
    });
    EXPECT_EQ(finished, Indices(kCount));
    ASSERT_EQ(ready.size(), kCount);
    EXPECT_NE(ready[0], 0u) << "the jobs were not ready out of order: the test shows nothing";
}

TEST(OrderedJobs, AFailureStopsTheRunInItsTurn)
{
    struct Case
    {
        std::size_t threads;
        bool inPrepare; // else in finish
    };
    for (const Case c : {Case{1, true}, Case{3, true}, Case{1, false}, Case{3, false}})
    {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, failing in " << (c.inPrepare ? "prepare" : "finish"));
        // Job 4 of 40 fails, leaving room for workers to run far past it.
        constexpr std::size_t kCount = 40, kFailing = 4;
        // Atomic because prepare runs on the worker threads.
        std::atomic<std::size_t> preparedCount{0};
        std::vector<std::size_t> finished;
        const auto run = [&] {
            RunInOrder(
                kCount, c.threads,
                [&](std::size_t i) {
                    ++preparedCount;
                    if (c.inPrepare && i == kFailing)
                        throw std::runtime_error("prepare failed");
                    return i;
                },
                [&](std::size_t i, std::size_t) {
                    if (!c.inPrepare && i == kFailing)
                        throw std::runtime_error("finish failed");
                    finished.push_back(i);
                });
        };
        // The job's exception leaves RunInOrder itself.
        EXPECT_THROW(run(), std::runtime_error);
        EXPECT_EQ(finished, Indices(kFailing)) << "jobs before the failing one finish, none after it";
        // With 3 threads, at most 4 + 1 + 6 = 11 of the 40 jobs are prepared.
        EXPECT_LE(preparedCount.load(), kFailing + 1 + 2 * c.threads) << "the workers went on past the failure";
    }
}
