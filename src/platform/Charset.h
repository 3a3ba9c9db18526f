#pragma once
// Conversion of legacy single- and multi-byte charsets (windows-1250,
// iso-8859-2, koi8-r, shift_jis, ...) to wide text through the operating
// system's converter (iconv on POSIX, the code-page API on Windows).

#include "common/Result.h"

#include <string>
#include <string_view>

namespace HtmlToIp::detail::platform
{
    // Decodes bytes in the charset named charsetName (a label such as
    // "windows-1250" or "ISO-8859-2", any letter case). Byte sequences that
    // are invalid in that charset become U+FFFD. ErrorKind::Unsupported when
    // the system does not know the charset. Never throws but std::bad_alloc.
    Result<std::wstring> DecodeCharset(std::string_view bytes, std::string_view charsetName);
}
