#pragma once
// A thread kept beside another, for work done at the same time as the
// caller's own. Starting a thread and joining it costs about 40 microseconds
// here, as much as compressing 25 KB; a kept thread waits for its next job
// instead.

#include <atomic>
#include <condition_variable>
#include <memory>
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
        // when no thread can be started (the job then has not run), and in
        // the child of a fork, which has none of its parent's threads. job
        // must not throw. One job at a time: Wait for it before the next.
        bool Start(void (*job)(void*), void* context) noexcept;
        // Waits until the started job has returned.
        void Wait() noexcept;

    private:
        struct State
        {
            std::mutex mutex;
            std::condition_variable changed;
            void (*job)(void*) = nullptr;
            void* context = nullptr;
            // A job was started and has not returned; written under mutex,
            // read without it by Wait's first look.
            std::atomic<bool> running{false};
            bool stop = false;
        };
        static void Run(State& state);

        // Made with the thread. A fork's child leaks it: the copy of the
        // parent's waiting thread keeps its condition variable in use.
        std::unique_ptr<State> state_;
        std::thread thread_;
        long startedIn_ = 0; // the process that started the thread
    };
}
