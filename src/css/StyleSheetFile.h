#pragma once
// Reading a style-sheet file into text.

#include "common/Result.h"
#include "platform/FileSystem.h"

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // A sheet's bytes as text: a byte-order mark selects UTF-8, UTF-16LE or
    // UTF-16BE (and is dropped); without one the bytes are UTF-8. Invalid
    // sequences become U+FFFD.
    std::wstring DecodeStyleSheetBytes(std::string_view bytes);

    // The decoded text of the file at path (a native wide path); the file
    // system's Error when it cannot be read (missing, a directory, no
    // permission), InvalidArgument for an empty path.
    Result<std::wstring> ReadStyleSheetFile(platform::FileSystem& files, const std::wstring& path);
}
