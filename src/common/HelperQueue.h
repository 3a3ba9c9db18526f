#pragma once
// Tasks handed to a kept helper thread, run there one after another in the
// order given while the caller goes on with its own work.

#include "common/HelperThread.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace HtmlToIp::detail
{
    class HelperQueue
    {
    public:
        // Without a helper, or when its thread cannot start, each task runs
        // on the caller's thread within Push.
        explicit HelperQueue(HelperThread* helper) noexcept : helper_(helper) {}
        // Waits for every task pushed.
        ~HelperQueue();
        HelperQueue(const HelperQueue&) = delete;
        HelperQueue& operator=(const HelperQueue&) = delete;

        // Runs task after those pushed before it. task must not throw.
        // Throws only std::bad_alloc, having run nothing.
        void Push(std::function<void()> task);
        // How many tasks pushed have not started yet.
        std::size_t Waiting();
        // Returns once every task pushed has run.
        void Drain() noexcept;

    private:
        static void Run(void* self) noexcept;

        HelperThread* helper_;
        std::mutex mutex_;
        std::condition_variable changed_;
        std::deque<std::function<void()>> tasks_;
        bool running_ = false;  // the helper runs Run
        bool draining_ = false; // Run returns once tasks_ is empty
    };
}
