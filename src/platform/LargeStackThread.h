#pragma once
// Running a piece of work on a thread with a stack of a chosen size. Used to
// give recursive third-party code (the HTML tree builder) room for documents
// nested far deeper than a default stack (1 MB on Windows) allows.

#include <cstddef>

namespace HtmlToIp::detail::platform
{
    // Runs work(context) on a new thread whose stack holds at least
    // stackBytes and waits for it to finish. work must not throw. False, with
    // work not run, when such a thread cannot be created.
    bool RunOnLargeStack(std::size_t stackBytes, void (*work)(void*), void* context);
}
