/*
 * Runs pushed tasks one at a time, in order, on a helper thread. The first Push starts Run on the
 * helper; each later Push appends under mutex_ and signals changed_. Run pops one task at a time
 * and releases the lock while it runs. Drain sets draining_ so that Run returns once the deque is
 * empty, then waits for the helper. After a Drain, the next Push starts Run again.
 */
#include "common/HelperQueue.h"

#include <utility>

namespace HtmlToIp::detail
{
    HelperQueue::~HelperQueue()
    {
        Drain();
    }

    void HelperQueue::Push(std::function<void()> task)
    {
        if (!running_)
        {
            // If the helper cannot start, the task runs inline and running_ stays false, so the
            // next Push tries to start it again.
            if (helper_ == nullptr || !helper_->Start(&Run, this))
            {
                task();
                return;
            }
            running_ = true;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        changed_.notify_one();
    }

    std::size_t HelperQueue::Waiting()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return tasks_.size();
    }

    void HelperQueue::Drain() noexcept
    {
        if (!running_)
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            draining_ = true;
        }
        changed_.notify_one();
        // Run has returned once this wait ends, so clearing the flags cannot race with it.
        helper_->Wait();
        running_ = false;
        draining_ = false;
    }

    void HelperQueue::Run(void* self) noexcept
    {
        auto& queue = *static_cast<HelperQueue*>(self);
        std::unique_lock<std::mutex> lock(queue.mutex_);
        for (;;)
        {
            queue.changed_.wait(lock, [&] { return !queue.tasks_.empty() || queue.draining_; });
            if (queue.tasks_.empty())
                return; // draining, and nothing is left
            std::function<void()> task = std::move(queue.tasks_.front());
            queue.tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
}
