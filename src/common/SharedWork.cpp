/*
 * Shares count indexed items between the caller and the helper. Both threads claim the next index
 * from one atomic counter until it passes count, so each index runs exactly once.
 */
#include "common/SharedWork.h"

#include <atomic>

namespace HtmlToIp::detail
{
    namespace
    {
        struct Shared
        {
            std::size_t count;
            void (*work)(void*, std::size_t);
            void* context;
            std::atomic<std::size_t> next{0};

            void TakeUntilDone() noexcept
            {
                for (std::size_t item; (item = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                    work(context, item);
            }

            static void Run(void* self) noexcept { static_cast<Shared*>(self)->TakeUntilDone(); }
        };
    }

    void ShareWork(HelperThread* helper, std::size_t count, void (*work)(void*, std::size_t), void* context) noexcept
    {
        Shared shared{count, work, context};
        // One item is not worth a handover.
        const bool helped = count > 1 && helper != nullptr && helper->Start(&Shared::Run, &shared);
        shared.TakeUntilDone();
        // Waiting keeps shared, which lives on this stack, alive until the helper's TakeUntilDone
        // has returned.
        if (helped)
            helper->Wait();
    }
}
