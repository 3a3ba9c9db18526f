/*
 * Converts between wide strings and paths: on Windows the wide text is the path itself, elsewhere
 * it passes through UTF-8 bytes in both directions.
 */
#include "platform/PathText.h"

#include "common/Unicode.h"

namespace HtmlToIp::detail::platform
{
    std::filesystem::path PathFromWide(const std::wstring& text)
    {
#if defined(_WIN32)
        return std::filesystem::path(text);
#else
        return std::filesystem::path(ToUtf8(text));
#endif
    }

    std::wstring WideFromPath(const std::filesystem::path& path)
    {
#if defined(_WIN32)
        return path.wstring();
#else
        return FromUtf8(path.native());
#endif
    }
}
