/*
 * Turns a style sheet's bytes into wide text, choosing the decoder from a leading byte-order mark
 * and falling back to UTF-8. ReadStyleSheetFile reads the whole file through the file-system
 * abstraction before decoding.
 */
#include "css/StyleSheetFile.h"

#include "common/Unicode.h"
#include "platform/PathText.h"

namespace HtmlToIp::detail
{
    std::wstring DecodeStyleSheetBytes(std::string_view bytes)
    {
        // The mark is cut off before decoding, so it never reaches the text.
        if (bytes.starts_with("\xEF\xBB\xBF"))
            return FromUtf8(bytes.substr(3));
        if (bytes.starts_with("\xFF\xFE"))
            return FromUtf16Le(bytes.substr(2));
        if (bytes.starts_with("\xFE\xFF"))
            return FromUtf16Be(bytes.substr(2));
        return FromUtf8(bytes);
    }

    Result<std::wstring> ReadStyleSheetFile(platform::FileSystem& files, const std::wstring& path)
    {
        if (path.empty())
            return Error{ErrorKind::InvalidArgument, L"No style-sheet path given", {}};
        // Opening a directory as a file fails on every system.
        Result<std::string> bytes = platform::ReadWholeFile(files, platform::PathFromWide(path));
        // A read failure is passed on as the file system reported it.
        if (!bytes)
            return std::move(bytes).error();
        return DecodeStyleSheetBytes(*bytes);
    }
}
