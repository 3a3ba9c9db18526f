#include "css/StyleSheetFile.h"

#include "common/Unicode.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

#include <filesystem>
#include <system_error>

namespace HtmlToIp::detail
{
    std::wstring DecodeStyleSheetBytes(std::string_view bytes)
    {
        if (bytes.starts_with("\xEF\xBB\xBF"))
            return FromUtf8(bytes.substr(3));
        if (bytes.starts_with("\xFF\xFE"))
            return FromUtf16Le(bytes.substr(2));
        if (bytes.starts_with("\xFE\xFF"))
            return FromUtf16Be(bytes.substr(2));
        return FromUtf8(bytes);
    }

    std::optional<std::wstring> ReadStyleSheetFile(const std::wstring& path)
    {
        if (path.empty())
            return std::nullopt;
        const std::filesystem::path nativePath = platform::PathFromWide(path);
        std::error_code ec;
        if (std::filesystem::is_directory(nativePath, ec))
            return std::nullopt;
        std::string bytes;
        if (!platform::ReadWholeFile(nativePath, bytes, ec))
            return std::nullopt;
        return DecodeStyleSheetBytes(bytes);
    }
}
