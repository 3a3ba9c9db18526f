#pragma once
// Runs the slow, independent part of many jobs on several threads and their
// final part on the calling thread, strictly in the jobs' order: htmltoip
// prepares files on all cores and appends their sections in the order given.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace htmltoip_tool
{
    // Calls prepare(i) for every i in [0, count) on up to `threads` worker
    // threads and finish(i, prepared) on the calling thread for i = 0, 1, ...
    // in that order. Besides the job being finished, at most 2 * `threads`
    // jobs are being prepared or wait, prepared, for their turn, so memory
    // stays bounded however long the list, while a long job holds the other
    // threads back only once they are that far ahead of it. With threads <= 1 no thread is started: each job is prepared and
    // finished in turn. An exception from prepare(i) is thrown from here when
    // job i's turn comes; from finish, at once. Either way the workers stop
    // and are joined before this returns.
    template <typename Prepare, typename Finish>
    void RunInOrder(std::size_t count, std::size_t threads, Prepare&& prepare, Finish&& finish)
    {
        using Prepared = std::invoke_result_t<Prepare&, std::size_t>;
        if (threads <= 1 || count <= 1)
        {
            for (std::size_t i = 0; i < count; ++i)
                finish(i, prepare(i));
            return;
        }
        threads = std::min(threads, count);

        struct Slot
        {
            std::optional<Prepared> prepared;
            std::exception_ptr failure;
            bool done = false;
        };
        // Job i waits in slots[i % window]: job i + window may start only
        // once job i has been taken out for finishing.
        const std::size_t window = 2 * threads;
        std::vector<Slot> slots(window);
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t started = 0, taken = 0;
        bool stopping = false;

        const auto work = [&] {
            std::unique_lock lock(mutex);
            for (;;)
            {
                changed.wait(lock, [&] { return stopping || started == count || started < taken + window; });
                if (stopping || started == count)
                    return;
                const std::size_t i = started++;
                lock.unlock();
                std::optional<Prepared> prepared;
                std::exception_ptr failure;
                try
                {
                    prepared.emplace(prepare(i));
                }
                catch (...)
                {
                    failure = std::current_exception();
                }
                lock.lock();
                slots[i % window] = Slot{std::move(prepared), std::move(failure), true};
                changed.notify_all();
            }
        };

        std::vector<std::thread> workers;
        // Declared after the workers, so it runs first on the way out.
        struct StopAndJoin
        {
            std::vector<std::thread>& workers;
            std::mutex& mutex;
            std::condition_variable& changed;
            bool& stopping;
            ~StopAndJoin()
            {
                {
                    std::lock_guard lock(mutex);
                    stopping = true;
                }
                changed.notify_all();
                for (auto& worker : workers)
                    worker.join();
            }
        } stopAndJoin{workers, mutex, changed, stopping};
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back(work);

        for (std::size_t i = 0; i < count; ++i)
        {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slots[i % window].done; });
                slot = std::exchange(slots[i % window], Slot{});
                ++taken;
            }
            changed.notify_all();
            if (slot.failure)
                std::rethrow_exception(slot.failure);
            finish(i, std::move(*slot.prepared));
        }
    }
}
