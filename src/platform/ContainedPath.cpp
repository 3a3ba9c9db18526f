/*
 * Resolves both the folder and the path to canonical real paths and accepts the path only when the
 * folder's path elements form a leading prefix of its own.
 */
#include "platform/ContainedPath.h"

#include "platform/FileSystem.h"

#include <algorithm>

namespace HtmlToIp::detail::platform
{
    namespace fs = std::filesystem;

    namespace
    {
        // folder and path are both real paths (absolute, normal, no links).
        bool IsBelow(const fs::path& folder, const fs::path& path)
        {
            auto f = folder.begin();
            auto p = path.begin();
            // The comparison goes element by element, so /a/bc does not count as below /a/b, as it
            // would under a string prefix test.
            for (; f != folder.end(); ++f, ++p)
            {
                if (f->empty()) // the empty last element of a folder ending in a separator
                    continue;
                if (p == path.end() || *f != *p)
                    return false;
            }
            return true;
        }
    }

    Result<fs::path> ResolveInside(const fs::path& folder, const fs::path& path)
    {
        std::error_code ec;
        // An empty folder stands for the working directory.
        const fs::path realFolder = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
        if (ec)
            return SystemError(ec);
        fs::path realPath = fs::canonical(path, ec);
        // Every failure to resolve path, not only a missing file, is reported as NotFound, with
        // the system code attached.
        if (ec)
            return Error{ErrorKind::NotFound, L"The file does not exist inside the allowed folder", ec};
        if (!IsBelow(realFolder, realPath))
            return Error{ErrorKind::InvalidArgument, L"The file lies outside the allowed folder", {}};
        return realPath;
    }
}
