#pragma once
// The one place where the library's internal failures meet its public
// no-throw contract. Every public operation runs its body through
// PublicCall: the body's Results carry the ordinary failures, and whatever
// is thrown (std::bad_alloc, or a fault of ours) is caught here and turned
// into the operation's public form of an error by onError.

#include "common/Result.h"

#include <new>
#include <utility>

namespace HtmlToIp::detail
{
    // Runs body(); on an exception returns onError(error) with
    // ErrorKind::OutOfMemory for std::bad_alloc and an error of unknown cause
    // for anything else. onError must not throw.
    template <typename Body, typename OnError>
    auto PublicCall(Body&& body, OnError&& onError) noexcept -> decltype(body())
    {
        try
        {
            return std::forward<Body>(body)();
        }
        catch (const std::bad_alloc&)
        {
            return onError(Error::OutOfMemory());
        }
        catch (...)
        {
            // Converted into the public error form: nothing may leave the library.
            return onError(Error{ErrorKind::Io, {}, {}});
        }
    }
}
