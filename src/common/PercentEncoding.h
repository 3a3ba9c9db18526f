#pragma once
// Percent-encoding of names inside the library's own texts: "%" followed by
// two upper-case hex digits for one character below U+0080. Used where a
// name from outside (a file name) must not break a line-based format or
// change what a text says: the header state file's DocumentName line, and
// file names in warnings, where every "E" is encoded so that a warning can
// never contain "Error" whatever the name holds.

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // Encodes "%", control characters (U+0000..U+001F, U+007F) and every
    // character of alsoEncode (ASCII only); everything else is kept.
    std::wstring PercentEncode(std::wstring_view text, std::wstring_view alsoEncode = {});

    // The inverse of PercentEncode; a "%" not followed by two hex digits stays.
    std::wstring PercentDecode(std::wstring_view text);

    // A file name as warnings show it: percent-encoded with "E" encoded too
    // ("ErrorLog.ip" becomes "%45rrorLog.ip").
    inline std::wstring WarningFileName(std::wstring_view name) { return PercentEncode(name, L"E"); }
}
