#include "common/HelperThread.h"

#include "common/SpinLock.h"

#include <chrono>
#include <new>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace HtmlToIp::detail
{
    namespace
    {
        constexpr std::chrono::microseconds kLookBeforeSleeping{20};

        long ThisProcess() noexcept
        {
#ifdef _WIN32
            return static_cast<long>(::_getpid());
#else
            return static_cast<long>(::getpid());
#endif
        }
    }

    HelperThread::~HelperThread()
    {
        if (!thread_.joinable())
            return;
        if (startedIn_ != ThisProcess())
        {
            // A fork's child: the thread is not there to join, and its state
            // may have been copied locked or waited on.
            thread_.detach();
            (void)state_.release();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            state_->stop = true;
        }
        state_->changed.notify_all();
        thread_.join();
    }

    bool HelperThread::Start(void (*job)(void*), void* context) noexcept
    {
        if (thread_.joinable() && startedIn_ != ThisProcess())
            return false;
        if (!thread_.joinable())
        {
            try
            {
                auto state = std::make_unique<State>();
                thread_ = std::thread([shared = state.get()] { Run(*shared); });
                state_ = std::move(state);
                startedIn_ = ThisProcess();
            }
            catch (const std::system_error&)
            {
                return false;
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            state_->job = job;
            state_->context = context;
            state_->running = true;
        }
        state_->changed.notify_all();
        return true;
    }

    void HelperThread::Wait() noexcept
    {
        if (!state_ || startedIn_ != ThisProcess())
            return; // no job can have been started
        // The job is mostly about to return (the last of work shared
        // between the threads): looking again for a few microseconds spares
        // a sleep and a wake-up, each an exit to the host on a virtual
        // machine, on the caller's path.
        const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
        while (state_->running.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            PauseInSpin();
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->changed.wait(lock, [this] { return !state_->running; });
    }

    void HelperThread::Run(State& state)
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        for (;;)
        {
            state.changed.wait(lock, [&] { return state.stop || state.job != nullptr; });
            if (state.stop)
                return;
            void (*job)(void*) = state.job;
            void* context = state.context;
            state.job = nullptr;
            lock.unlock();
            job(context);
            lock.lock();
            state.running = false;
            state.changed.notify_all();
        }
    }
}
