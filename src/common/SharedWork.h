#pragma once
// Work of many independent items shared between the caller's thread and a
// kept helper thread: the helper takes items as the caller hands them over,
// and at the end both take what is left until none is.

#include "common/HelperThread.h"
#include "common/SpinLock.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace HtmlToIp::detail
{
    // Runs work(item) once for every item added, in no particular order and
    // on either thread, all before Finish returns. Without a helper, or
    // when its thread cannot start, every item runs on the caller's thread
    // in Finish. Items must not depend on each other; work must not throw.
    template <typename Item, typename Work>
    class SharedWork
    {
        static_assert(std::is_nothrow_invocable_v<Work&, Item&>, "work must not throw");
        static_assert(std::is_nothrow_move_constructible_v<Item>);
        static_assert(std::is_nothrow_move_assignable_v<Item>); // a batch given back is erased from the front

    public:
        // Items go to the helper batchSize at a time: waking it for each
        // would cost more than small items take.
        SharedWork(HelperThread* helper, Work& work, std::size_t batchSize = 16)
            : helper_(helper), work_(work), batchSize_(batchSize)
        {
            spare_.reserve(kSpares);
        }
        ~SharedWork() { Finish(); }
        SharedWork(const SharedWork&) = delete;
        SharedWork& operator=(const SharedWork&) = delete;

        // Throws only std::bad_alloc; the item then runs in Finish or not at all.
        void Add(Item item)
        {
            batch_.push_back(std::move(item));
            if (batch_.size() >= batchSize_ && (started_ || Start()))
                HandOver();
        }

        // Returns once every item added has run; later items start anew.
        void Finish() noexcept
        {
            if (started_ || (batch_.size() > 1 && Start()))
            {
                try
                {
                    HandOver();
                }
                catch (const std::bad_alloc&)
                {
                    // The batch stays with the caller, which runs it below.
                }
                closing_ = true;
                WakeHelper();
                RunBatch();
                for (;;)
                {
                    if (RunShared())
                        continue;
                    // The helper gives back the rest of a batch it holds
                    // once it has seen closing_, after its current item.
                    {
                        const std::lock_guard<SpinLock> lock(queueLock_);
                        if (!helperHolds_ && batches_.empty())
                            break;
                    }
                    std::this_thread::yield();
                }
                helper_->Wait();
                started_ = false;
                closing_ = false;
                return;
            }
            RunBatch();
        }

    private:
        bool Start() noexcept { return started_ = helper_ != nullptr && helper_->Start(&Run, this); }

        void RunBatch() noexcept
        {
            for (Item& item : batch_)
                work_(item);
            batch_.clear();
        }

        // The caller's batch joins the shared ones; the helper wakes for it.
        void HandOver()
        {
            if (batch_.empty())
                return;
            std::vector<Item> reused;
            {
                const std::lock_guard<SpinLock> lock(queueLock_);
                batches_.push_back(std::move(batch_)); // no effect when it throws
                if (!spare_.empty())
                {
                    reused = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            // A batch the helper ran comes back with its items: they and the
            // vector are freed or reused on the thread that allocated them,
            // not in the other's heap, whose lock that would take.
            reused.clear();
            batch_ = std::move(reused);
            WakeHelper();
        }

        void WakeHelper() noexcept
        {
            bool sleeps = false;
            {
                const std::lock_guard<std::mutex> lock(sleepMutex_);
                sleeps = helperSleeps_;
            }
            if (sleeps)
                changed_.notify_one();
        }

        // Runs one shared item on this thread; false when none was left.
        // Items are taken one at a time, so that at the end neither thread
        // waits for more than one item of the other's.
        bool RunShared() noexcept
        {
            std::optional<Item> item;
            {
                const std::lock_guard<SpinLock> lock(queueLock_);
                if (batches_.empty())
                    return false;
                item.emplace(TakeNext());
            }
            work_(*item);
            return true;
        }

        // Until the caller closes, the helper takes a whole batch at a time,
        // so that the two threads seldom meet at the queue. Once closing,
        // it gives back what it has not started and both take one item at
        // a time.
        static void Run(void* self) noexcept
        {
            auto& shared = *static_cast<SharedWork*>(self);
            for (;;)
            {
                std::unique_lock<SpinLock> queue(shared.queueLock_);
                if (shared.batches_.empty())
                {
                    queue.unlock();
                    // Nothing is added once closing: Finish runs on the
                    // thread that adds.
                    if (shared.closing_)
                        return;
                    shared.Sleep();
                    continue;
                }
                if (shared.closing_)
                {
                    Item item(shared.TakeNext());
                    queue.unlock();
                    shared.work_(item);
                    continue;
                }
                std::vector<Item> held = std::move(shared.batches_.front());
                std::size_t next = shared.frontTaken_;
                shared.batches_.pop_front();
                shared.frontTaken_ = 0;
                shared.helperHolds_ = true;
                queue.unlock();
                while (next < held.size())
                {
                    shared.work_(held[next++]);
                    if (shared.closing_)
                        break;
                }
                queue.lock();
                shared.helperHolds_ = false;
                if (next < held.size())
                {
                    // The rest goes back to be shared, behind the batch the
                    // caller may be taking from.
                    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(next));
                    try
                    {
                        shared.batches_.push_back(std::move(held));
                        continue;
                    }
                    catch (const std::bad_alloc&)
                    {
                        // Out of memory: the rest runs here.
                        queue.unlock();
                        for (Item& item : held)
                            shared.work_(item);
                        queue.lock();
                    }
                }
                shared.Recycle(std::move(held));
                queue.unlock(); // before held goes, should it not have been kept
            }
        }

        // The helper waits until a batch is there or the caller closes.
        // helperSleeps_ is set before the queue is looked at, under
        // sleepMutex_, which a caller that hands over takes after the
        // queue: either the helper sees the batch or the caller sees it
        // sleep and wakes it.
        void Sleep() noexcept
        {
            std::unique_lock<std::mutex> lock(sleepMutex_);
            helperSleeps_ = true;
            changed_.wait(lock, [&] {
                if (closing_)
                    return true;
                const std::lock_guard<SpinLock> queue(queueLock_);
                return !batches_.empty();
            });
            helperSleeps_ = false;
        }

        // Under queueLock_, with a batch there: the front batch's next item.
        Item TakeNext() noexcept
        {
            Item item(std::move(batches_.front()[frontTaken_]));
            if (++frontTaken_ == batches_.front().size())
            {
                Recycle(std::move(batches_.front()));
                batches_.pop_front();
                frontTaken_ = 0;
            }
            return item;
        }

        // Under queueLock_: keeps a batch whose items have run for the
        // caller's next, which clears it.
        void Recycle(std::vector<Item>&& batch) noexcept
        {
            if (batch.capacity() != 0 && spare_.size() < spare_.capacity())
                spare_.push_back(std::move(batch)); // within capacity: no allocation under the lock
        }

        HelperThread* helper_;
        Work& work_;
        std::size_t batchSize_;
        std::vector<Item> batch_; // added, not yet handed over
        bool started_ = false;    // the helper runs Run
        std::atomic<bool> closing_{false}; // read by the helper between its items

        // The queue, taken by both threads for a few instructions at a time.
        SpinLock queueLock_;
        std::deque<std::vector<Item>> batches_; // handed over; the front one from frontTaken_ on
        std::size_t frontTaken_ = 0;
        bool helperHolds_ = false; // the helper runs a batch it took whole
        static constexpr std::size_t kSpares = 4;
        std::vector<std::vector<Item>> spare_; // batches that have run, for the caller's next

        // The helper's sleep while the queue is empty.
        std::mutex sleepMutex_;
        std::condition_variable changed_;
        bool helperSleeps_ = false;
    };
}
