// htmltoip -j over generated job lists: any number of jobs and threads, any
// timing.
#include "OrderedJobs.h"
#include "OrderedJobsTestSupport.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using htmltoip_tool::RunInOrder;

RC_GTEST_PROP(OrderedJobs, EveryJobIsPreparedOnceAndFinishedInOrderWithFewWaiting, ())
{
    // inRange excludes its upper end: 0 to 29 jobs and 0 to 6 threads, so the zero- and one-thread
    // cases are drawn too.
    const auto count = static_cast<std::size_t>(*rc::gen::inRange(0, 30));
    const auto threads = static_cast<std::size_t>(*rc::gen::inRange(0, 7));
    const auto delays = *rc::gen::container<std::vector<int>>(count, rc::gen::inRange(0, 300));
    // A slow finish lets preparation run ahead, testing how far ahead it may go.
    const bool slowFinish = *rc::gen::arbitrary<bool>();

    std::vector<std::atomic<int>> prepared(count);
    // Jobs prepared and not yet finished, and their peak; the bound allows 7 with 3 threads, and 2
    // with 0 or 1 thread.
    std::atomic<std::size_t> outstanding{0}, mostOutstanding{0};
    std::vector<std::size_t> finished;
    RunInOrder(
        count, threads,
        [&](std::size_t i) {
            const std::size_t now = ++outstanding;
            std::size_t most = mostOutstanding;
            // Raises the peak to now unless another thread already stored a value at least as
            // large; a failed exchange reloads most.
            while (now > most && !mostOutstanding.compare_exchange_weak(most, now))
            {
            }
            ++prepared[i];
            std::this_thread::sleep_for(std::chrono::microseconds(delays[i]));
            return i;
        },
        [&](std::size_t i, std::size_t value) {
            RC_ASSERT(value == i);
            if (slowFinish)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            finished.push_back(i);
            // Decremented only after the finish, so a job counts until it is fully done.
            --outstanding;
        });

    RC_ASSERT(finished == Indices(count));
    for (const auto& times : prepared)
        RC_ASSERT(times.load() == 1);
    // The job being finished, and at most two per thread started ahead of it.
    RC_ASSERT(mostOutstanding.load() <= (threads <= 1 ? 1 : 2 * threads) + 1);
}
