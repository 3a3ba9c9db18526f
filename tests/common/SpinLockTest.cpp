// The spin lock excludes: two threads that each add to a plain counter under
// it many times lose no addition, and try_lock fails while it is held.
#include "common/SpinLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace HtmlToIp::detail
{
    namespace
    {
        TEST(SpinLock, TwoThreadsNeverInsideAtOnce)
        {
            SpinLock lock;
            long counter = 0; // not atomic: only the lock keeps additions whole
            constexpr long kEach = 200000;
            auto add = [&] {
                for (long i = 0; i < kEach; ++i)
                {
                    const std::lock_guard<SpinLock> held(lock);
                    counter = counter + 1;
                }
            };
            std::thread other(add);
            add();
            other.join();
            EXPECT_EQ(counter, 2 * kEach);
        }

        TEST(SpinLock, TryLockFailsWhileHeld)
        {
            SpinLock lock;
            ASSERT_TRUE(lock.try_lock());
            bool gotIt = true;
            std::thread([&] { gotIt = lock.try_lock(); }).join();
            EXPECT_FALSE(gotIt);
            lock.unlock();
            std::thread([&] { gotIt = lock.try_lock(); }).join();
            EXPECT_TRUE(gotIt);
            lock.unlock();
        }
    }
}
