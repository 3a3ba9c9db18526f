// A kept helper thread: every job runs on it, once,
// and has returned when Wait does, however quickly jobs follow each other.
#include "common/HelperThread.h"

#include <gtest/gtest.h>

#include <thread>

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
    }
}
