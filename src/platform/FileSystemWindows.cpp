// Windows implementation of the operating system's file system (wide paths throughout).
#if defined(_WIN32)

#include "platform/FileSystem.h"

#include "platform/WindowsHeaders.h"

#include <algorithm>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        // The GetLastError code is cast to int and reported in the system category.
        Error LastError() { return SystemError({static_cast<int>(::GetLastError()), std::system_category()}); }

        class WindowsFile final : public OpenFile
        {
        public:
            // Takes ownership of the handle; copying is deleted so only one object closes it.
            WindowsFile(std::filesystem::path path, HANDLE handle) : path(std::move(path)), handle(handle) {}
            ~WindowsFile() override { ::CloseHandle(handle); } // also releases the lock
            WindowsFile(const WindowsFile&) = delete;
            WindowsFile& operator=(const WindowsFile&) = delete;

            const std::filesystem::path& Path() const override { return path; }

            Result<std::uint64_t> Size() const override
            {
                LARGE_INTEGER size{};
                if (!::GetFileSizeEx(handle, &size))
                    return LastError();
                return static_cast<std::uint64_t>(size.QuadPart);
            }

            Result<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) const override
            {
                std::size_t done = 0;
                while (done < buffer.size())
                {
                    OVERLAPPED at = At(offset + done);
                    // ReadFile takes a DWORD length, so large reads go in chunks of at most 1 GiB
                    // (1u << 30), each with its own offset; a 3 GiB read takes three calls.
                    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
                    DWORD got = 0;
                    if (!::ReadFile(handle, buffer.data() + done, chunk, &got, &at))
                    {
                        // Reading at or past the end of file through an offset reports
                        // ERROR_HANDLE_EOF; like a read of 0 bytes, it ends the loop with what was
                        // read so far.
                        if (::GetLastError() == ERROR_HANDLE_EOF)
                            break;
                        return LastError();
                    }
                    if (got == 0)
                        break;
                    done += got;
                }
                return done;
            }

            Result<void> WriteAt(std::uint64_t offset, std::string_view bytes) override
            {
                std::size_t done = 0;
                while (done < bytes.size())
                {
                    OVERLAPPED at = At(offset + done);
                    // Writes are chunked the same way and continue after a partial write.
                    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
                    DWORD put = 0;
                    if (!::WriteFile(handle, bytes.data() + done, chunk, &put, &at))
                        return LastError();
                    done += put;
                }
                return Success();
            }

            Result<void> Truncate(std::uint64_t size) override
            {
                FILE_END_OF_FILE_INFO info{};
                info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
                // Setting the end of file shortens the file or extends it.
                if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &info, sizeof info))
                    return LastError();
                return Success();
            }

            Result<void> Sync() override
            {
                if (!::FlushFileBuffers(handle))
                    return LastError();
                return Success();
            }

            // Windows has no cheaper flush of the data alone.
            Result<void> DataSync() override { return Sync(); }

            Result<void> LockExclusive(std::chrono::milliseconds timeout) override
            {
                return PollForLock(timeout, [this]() -> Result<bool> {
                    OVERLAPPED at{};
                    // Locks the widest possible range, MAXDWORD low and high words from offset 0,
                    // without waiting; ERROR_LOCK_VIOLATION means another handle holds it and is
                    // reported as false rather than as an error.
                    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                                     MAXDWORD, &at))
                        return true;
                    if (::GetLastError() == ERROR_LOCK_VIOLATION)
                        return false;
                    return LastError();
                });
            }

            Result<FileIdentity> Identity() const override
            {
                BY_HANDLE_FILE_INFORMATION info{};
                if (!::GetFileInformationByHandle(handle, &info))
                    return LastError();
                // The 64-bit file index is rebuilt from its two halves, e.g. high 1 and low 2 give
                // 0x100000002; with the volume serial it identifies the file.
                return FileIdentity{info.dwVolumeSerialNumber,
                                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
            }

        private:
            // Splits a 64-bit position into the low and high words that OVERLAPPED carries, e.g.
            // 0x100000010 gives Offset 0x10 and OffsetHigh 1; all other fields stay zero.
            static OVERLAPPED At(std::uint64_t position)
            {
                OVERLAPPED at{};
                at.Offset = static_cast<DWORD>(position);
                at.OffsetHigh = static_cast<DWORD>(position >> 32);
                return at;
            }

            std::filesystem::path path;
            HANDLE handle;
        };

        class WindowsFileSystem final : public FileSystem
        {
        public:
            Result<std::unique_ptr<OpenFile>> Open(const std::filesystem::path& path, OpenMode mode) override
            {
                // Read access is always requested; the disposition decides whether a missing file
                // is created (OPEN_ALWAYS) or an existing one refused (CREATE_NEW).
                DWORD access = GENERIC_READ;
                DWORD disposition = OPEN_EXISTING;
                switch (mode)
                {
                case OpenMode::ReadOnly: break;
                case OpenMode::ReadWrite: access |= GENERIC_WRITE; break;
                case OpenMode::ReadWriteCreate: access |= GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
                case OpenMode::CreateExclusive: access |= GENERIC_WRITE; disposition = CREATE_NEW; break;
                }
                // Sharing delete lets a reader's handle stay open while a writer renames over the file.
                HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (h == INVALID_HANDLE_VALUE)
                    return LastError();
                // Pipes, consoles and devices are refused: reading one could block for ever.
                if (::GetFileType(h) != FILE_TYPE_DISK)
                {
                    ::CloseHandle(h);
                    return NotARegularFile();
                }
                return std::unique_ptr<OpenFile>(std::make_unique<WindowsFile>(path, h));
            }

            Result<FileIdentity> IdentityOf(const std::filesystem::path& path) override
            {
                // Identity needs an open handle, so anything Open refuses, such as a pipe, fails
                // here too; the handle closes when file goes out of scope.
                auto file = Open(path, OpenMode::ReadOnly);
                if (!file)
                    return std::move(file).error();
                return (*file)->Identity();
            }

            Result<void> SyncDirectory(const std::filesystem::path&) override
            {
                // NTFS journals renames itself; MoveFileEx with MOVEFILE_WRITE_THROUGH flushes them.
                return Success();
            }

            Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override
            {
                // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been
                // flushed.
                if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                    return LastError();
                return Success();
            }

            Result<void> RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
            {
                // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
                if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
                    return LastError();
                return Success();
            }

            Result<void> Remove(const std::filesystem::path& path) override
            {
                // A missing file or missing directory counts as removed, as ENOENT does on POSIX.
                if (!::DeleteFileW(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND &&
                    ::GetLastError() != ERROR_PATH_NOT_FOUND)
                    return LastError();
                return Success();
            }
        };
    }

    FileSystem& SystemFileSystem()
    {
        // One instance per process, built on first call.
        static WindowsFileSystem files;
        return files;
    }
}

#endif
