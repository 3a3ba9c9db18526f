#pragma once
// A lock for critical sections of a few dozen instructions that two running
// threads take thousands of times a second. A std::mutex puts the loser to
// sleep in the kernel and the winner wakes it on unlock: on a virtual
// machine each of those is an exit to the host, costing microseconds where
// the section costs nanoseconds. This one spins briefly, then yields, and
// never sleeps. Nothing that blocks or takes long may run under it.

#include <atomic>
#include <thread>

namespace HtmlToIp::detail
{
    // Tells the processor that this thread waits in a loop for another, so
    // that it spends less on the loop and leaves its core's shared units to
    // the other thread.
    inline void PauseInSpin() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    class SpinLock
    {
    public:
        void lock() noexcept
        {
            for (int spins = 0; flag_.exchange(true, std::memory_order_acquire);)
                while (flag_.load(std::memory_order_relaxed))
                {
                    // The holder may have lost its processor: then only
                    // giving ours up lets it finish.
                    if (++spins < kSpinsBeforeYield)
                        PauseInSpin();
                    else
                        std::this_thread::yield();
                }
        }

        bool try_lock() noexcept
        {
            return !flag_.load(std::memory_order_relaxed) && !flag_.exchange(true, std::memory_order_acquire);
        }

        void unlock() noexcept { flag_.store(false, std::memory_order_release); }

    private:
        static constexpr int kSpinsBeforeYield = 128;

        std::atomic<bool> flag_{false};
    };
}
