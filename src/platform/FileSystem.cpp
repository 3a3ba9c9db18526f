// The parts of the file layer that are the same on every system: errors and
// the operations composed from the primitives.
#include "platform/FileSystem.h"

#include "common/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        // Codes not listed here, such as a permission failure, become Io.
        ErrorKind KindOf(std::error_code code)
        {
            if (code == std::errc::no_such_file_or_directory)
                return ErrorKind::NotFound;
            if (code == std::errc::file_exists)
                return ErrorKind::AlreadyExists;
            // This is how PollForLock giving up surfaces as ErrorKind::Busy.
            if (code == std::errc::timed_out)
                return ErrorKind::Busy;
            if (code == std::errc::is_a_directory || code == std::errc::not_a_directory ||
                code == std::errc::invalid_argument || code == std::errc::filename_too_long)
                return ErrorKind::InvalidArgument;
            if (code == std::errc::not_enough_memory)
                return ErrorKind::OutOfMemory;
            return ErrorKind::Io;
        }
    }

    Error SystemError(std::error_code code)
    {
        // The system's text is ASCII on POSIX and in the user's code page on
        // Windows; either way UTF-8 decoding keeps it readable.
        return Error{KindOf(code), FromUtf8(code.message()), code};
    }

    Result<void> PollForLock(std::chrono::milliseconds timeout, const std::function<Result<bool>()>& tryLock)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Pauses double from 1 ms up to a 50 ms cap (1, 2, 4, 8, 16, 32, 50, 50, ...), so a lock
        // freed soon is taken quickly without busy-spinning through a long wait.
        auto pause = std::chrono::milliseconds(1);
        for (;;)
        {
            // An error from tryLock ends the wait at once; only false, meaning another holder has
            // the lock, leads to another try.
            const Result<bool> taken = tryLock();
            if (!taken)
                return taken.error();
            if (*taken)
                return Success();
            // The deadline is checked only after a failed try, so even a zero timeout makes one
            // attempt.
            if (std::chrono::steady_clock::now() >= deadline)
                return SystemError(std::make_error_code(std::errc::timed_out));
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }

    std::filesystem::path AtomicTempPathFor(const std::filesystem::path& path)
    {
        std::filesystem::path temp = path;
        // Example: data/store.db becomes data/store.db.~tmp, a sibling in the same directory, so
        // the rename never crosses file systems.
        temp += ".~tmp";
        return temp;
    }

    namespace
    {
        // Writes bytes to the temporary sibling of path (flushed when flush
        // is set) and renames it over path.
        Result<void> WriteTempAndReplace(FileSystem& files, const std::filesystem::path& path, std::string_view bytes,
                                         bool flush)
        {
            const std::filesystem::path temp = AtomicTempPathFor(path);
            (void)files.Remove(temp); // a leftover of an earlier crash; CreateExclusive reports one that stays
            {
                // If a leftover could not be removed, CreateExclusive fails with AlreadyExists
                // rather than writing into that file.
                auto file = files.Open(temp, OpenMode::CreateExclusive);
                if (!file)
                    return std::move(file).error();
                Result<void> written = (*file)->WriteAt(0, bytes);
                // Only the atomic variant syncs before the rename; without the sync, a crash after
                // the rename could leave path naming a file whose bytes never reached the device.
                if (written && flush)
                    written = (*file)->Sync();
                if (!written)
                {
                    // The handle is closed first, since Windows may refuse to remove a file that
                    // is still open.
                    file->reset();
                    (void)files.Remove(temp); // the write's failure is the one to report
                    return written;
                }
            }
            // The rename runs only after the temporary's handle has been closed at the end of the
            // block above.
            if (Result<void> replaced = files.Replace(temp, path); !replaced)
            {
                (void)files.Remove(temp);
                return replaced;
            }
            return Success();
        }
    }

    Result<void> WriteFileAtomically(FileSystem& files, const std::filesystem::path& path, std::string_view bytes)
    {
        if (Result<void> replaced = WriteTempAndReplace(files, path, bytes, true); !replaced)
            return replaced;
        // The directory sync makes the rename itself durable; without it, a crash could leave the
        // old directory entry in place.
        return files.SyncDirectory(path.parent_path());
    }

    Result<void> ReplaceFileUnflushed(FileSystem& files, const std::filesystem::path& path, std::string_view bytes)
    {
        return WriteTempAndReplace(files, path, bytes, false);
    }

    Error NotARegularFile()
    {
        return Error{ErrorKind::Unsupported, L"Not a regular file (a pipe, a device or a socket)", {}};
    }

    Result<std::string> ReadWholeFile(FileSystem& files, const std::filesystem::path& path, std::uint64_t maxBytes)
    {
        auto file = files.Open(path, OpenMode::ReadOnly);
        if (!file)
            return std::move(file).error();
        const Result<std::uint64_t> size = (*file)->Size();
        if (!size)
            return size.error();
        // The size is checked before the buffer is allocated, so an oversized file never costs
        // memory.
        if (*size > maxBytes)
            return Error{ErrorKind::Unsupported,
                         L"The file holds " + std::to_wstring(*size) + L" bytes, more than the limit of " +
                             std::to_wstring(maxBytes) + L" bytes",
                         {}};
        // The buffer is sized from Size and then cut to what ReadAt returned, so a file that
        // shrank in the meantime yields only the bytes actually read, and one that grew is cut at
        // the earlier size.
        std::string bytes(static_cast<std::size_t>(*size), '\0');
        const Result<std::size_t> got = (*file)->ReadAt(0, bytes);
        if (!got)
            return got.error();
        bytes.resize(*got);
        return bytes;
    }
}
