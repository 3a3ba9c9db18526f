// POSIX implementation of RunOnLargeStack with pthreads.
#if !defined(_WIN32)

#include "platform/LargeStackThread.h"

#include <pthread.h>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        struct Job
        {
            void (*work)(void*);
            void* context;
        };

        // Unpacks the job and returns no result; the join below ignores the thread's return value.
        void* RunJob(void* argument)
        {
            auto* job = static_cast<Job*>(argument);
            job->work(job->context);
            return nullptr;
        }
    }

    bool RunOnLargeStack(std::size_t stackBytes, void (*work)(void*), void* context)
    {
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0)
            return false;
        // job lives on this function's stack, which outlasts the thread because pthread_join waits
        // for it below.
        Job job{work, context};
        pthread_t thread;
        // Setting the size fails when stackBytes is below the system minimum; then no thread is
        // made and false is returned.
        const bool created = ::pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                             ::pthread_create(&thread, &attributes, &RunJob, &job) == 0;
        ::pthread_attr_destroy(&attributes);
        if (!created)
            return false;
        ::pthread_join(thread, nullptr);
        return true;
    }
}

#endif
