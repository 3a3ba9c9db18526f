#pragma once
// Paths to and from the library's wide strings. On Windows a path is wide
// natively; elsewhere it is bytes, which this library takes as UTF-8 whatever
// the process locale is (std::filesystem would convert through the locale and
// throw for non-ASCII text in the classic "C" locale).

#include <filesystem>
#include <string>

namespace HtmlToIp::detail::platform
{
    std::filesystem::path PathFromWide(const std::wstring& text);
    std::wstring WideFromPath(const std::filesystem::path& path);
}
