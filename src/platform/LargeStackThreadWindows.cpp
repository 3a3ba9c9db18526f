// Windows implementation of RunOnLargeStack: CreateThread with a reserved stack.
#if defined(_WIN32)

#include "platform/LargeStackThread.h"

#include "platform/WindowsHeaders.h"

namespace HtmlToIp::detail::platform
{
    namespace
    {
        struct Job
        {
            void (*work)(void*);
            void* context;
        };

        DWORD WINAPI RunJob(LPVOID argument)
        {
            auto* job = static_cast<Job*>(argument);
            job->work(job->context);
            // The exit code is not read by the caller.
            return 0;
        }
    }

    bool RunOnLargeStack(std::size_t stackBytes, void (*work)(void*), void* context)
    {
        // job stays on this stack while the thread runs, since the wait below has no time limit.
        Job job{work, context};
        // STACK_SIZE_PARAM_IS_A_RESERVATION makes stackBytes the reserved stack size rather than
        // the initially committed amount.
        HANDLE thread = ::CreateThread(nullptr, stackBytes, &RunJob, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread == nullptr)
            return false;
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
        return true;
    }
}

#endif
