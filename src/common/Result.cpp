#include "common/Result.h"

namespace HtmlToIp::detail
{
    // An out-of-memory error is returned untouched, so adding context never allocates for it.
    Error InContext(Error error, std::wstring_view context)
    {
        if (error.kind == ErrorKind::OutOfMemory)
            return error;
        std::wstring message(context);
        // An empty message gives just the context, without ": ".
        if (!error.message.empty())
            message += L": " + error.message;
        error.message = std::move(message);
        return error;
    }

    std::wstring ErrorText(const Error& error)
    {
        if (error.kind == ErrorKind::OutOfMemory && error.message.empty())
            return L"Error: Out of memory";
        return L"Error: " + error.message;
    }
}
