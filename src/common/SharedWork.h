#pragma once
// Work of many independent items shared between the caller's thread and a
// kept helper thread: both take the next item until none is left.

#include "common/HelperThread.h"

#include <cstddef>
#include <type_traits>

namespace HtmlToIp::detail
{
    // Calls work(i) once for every i in [0, count), on the caller's thread
    // and on helper at once (on the caller's alone without a helper, or when
    // its thread cannot start), and returns when every call has. The items
    // must not depend on each other; work must not throw.
    void ShareWork(HelperThread* helper, std::size_t count, void (*work)(void* context, std::size_t item),
                   void* context) noexcept;

    template <typename Work>
    void ShareWork(HelperThread* helper, std::size_t count, Work& work) noexcept
    {
        static_assert(std::is_nothrow_invocable_v<Work&, std::size_t>, "work must not throw");
        ShareWork(
            helper, count, [](void* context, std::size_t item) { (*static_cast<Work*>(context))(item); }, &work);
    }
}
