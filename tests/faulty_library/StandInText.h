#pragma once
// Text and file helpers of the stand-in library, which runs where wchar_t
// holds code points (32 bits) and file names are UTF-8.

#include <optional>
#include <string>

namespace StandIn
{
    std::string Utf8(const std::wstring& text);
    std::wstring Wide(const std::string& utf8);
    std::optional<std::string> ReadFile(const std::wstring& path);
    std::wstring Lower(std::wstring text);
    // Without leading and trailing characters of blanks (default: blank, tab, CR, LF, FF).
    std::wstring Trim(const std::wstring& text, const wchar_t* blanks = L" \t\r\n\f");
}
