#pragma once
// A thread kept beside another, for work done at the same time as the
// caller's own. Starting a thread and joining it costs about 40 microseconds
// here, as much as compressing 25 KB; a kept thread waits for its next job
// instead.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace HtmlToIp::detail
{
    class HelperThread
    {
    public:
        HelperThread() = default;
        ~HelperThread();
        HelperThread(const HelperThread&) = delete;
        HelperThread& operator=(const HelperThread&) = delete;

        // Runs job(context) on the helper thread, started on first use; false
        // when no thread can be started (the job then has not run). job must
        // not throw. One job at a time: Wait for it before the next.
        bool Start(void (*job)(void*), void* context) noexcept;
        // Waits until the started job has returned.
        void Wait() noexcept;

    private:
        void Run();

        std::mutex mutex_;
        std::condition_variable changed_;
        void (*job_)(void*) = nullptr;
        void* context_ = nullptr;
        bool running_ = false; // a job was started and has not returned
        bool stop_ = false;
        std::thread thread_;
    };
}
