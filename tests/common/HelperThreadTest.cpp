// A kept helper thread: every job runs on it, once,
// and has returned when Wait does, however quickly jobs follow each other.
#include "common/HelperThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace HtmlToIp::detail
{
    namespace
    {
        struct Counter
        {
            int runs = 0;
            std::thread::id ranOn;
        };

        void Count(void* context)
        {
            auto& counter = *static_cast<Counter*>(context);
            ++counter.runs;
            counter.ranOn = std::this_thread::get_id();
        }

        TEST(HelperThread, EveryJobHasRunOnceWhenWaitReturns)
        {
            HelperThread helper;
            Counter counter;
            for (int job = 1; job <= 2000; ++job)
            {
                ASSERT_TRUE(helper.Start(&Count, &counter));
                helper.Wait();
                ASSERT_EQ(counter.runs, job); // neither lost nor run twice
            }
            EXPECT_NE(counter.ranOn, std::this_thread::get_id());
        }

        TEST(HelperThread, EndsWhetherItEverRanOrNot)
        {
            {
                HelperThread unused;
            }
            Counter counter;
            {
                HelperThread helper;
                ASSERT_TRUE(helper.Start(&Count, &counter));
                helper.Wait();
            }
            EXPECT_EQ(counter.runs, 1);
        }

#ifndef _WIN32
        // A fork's child has none of its parent's threads: a helper started
        // before the fork refuses jobs there (the caller does them itself)
        // and ends without waiting for a thread that is not there.
        TEST(HelperThread, InAForkedChildRefusesJobsAndEndsWithoutWaiting)
        {
            auto helper = std::make_unique<HelperThread>();
            Counter counter;
            ASSERT_TRUE(helper->Start(&Count, &counter));
            helper->Wait();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                Counter inChild;
                const bool started = helper->Start(&Count, &inChild);
                helper->Wait();
                helper.reset();
                ::_exit(started ? 1 : inChild.runs == 0 ? 0 : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            // The parent's helper goes on as before.
            ASSERT_TRUE(helper->Start(&Count, &counter));
            helper->Wait();
            EXPECT_EQ(counter.runs, 2);
        }
#endif
    }
}
