#pragma once
// Keeping file reads inside one folder tree: a path counts as inside only
// when its real path (every symbolic link and ".." resolved) lies below the
// folder's real path, so neither "../" nor a link can lead out of it.

#include "common/Result.h"

#include <filesystem>

namespace HtmlToIp::detail::platform
{
    // The real path of path, when it exists and lies inside folder's real
    // path. ErrorKind::NotFound when path does not exist (nothing reveals
    // whether a path outside the folder does), InvalidArgument when it lies
    // outside, the system's error when the folder cannot be resolved.
    // Throws only std::bad_alloc.
    Result<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, const std::filesystem::path& path);
}
