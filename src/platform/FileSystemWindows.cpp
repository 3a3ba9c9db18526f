// Windows implementation of the platform file layer (wide paths throughout).
#if defined(_WIN32)

#include "platform/FileSystem.h"

#include <algorithm>
#include <thread>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h names ReplaceFileA or ReplaceFileW ReplaceFile; ours is platform::ReplaceFile.
#undef ReplaceFile

namespace HtmlToIp::detail::platform
{
    namespace
    {
        std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }
        HANDLE AsHandle(void* h) { return static_cast<HANDLE>(h); }
    }

    File::~File() { Close(); }

    File::File(File&& other) noexcept : path(std::move(other.path)), handle(std::exchange(other.handle, nullptr)) {}

    File& File::operator=(File&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            path = std::move(other.path);
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }

    File File::Open(const std::filesystem::path& path, OpenMode mode, std::error_code& ec)
    {
        ec.clear();
        DWORD access = GENERIC_READ;
        DWORD disposition = OPEN_EXISTING;
        switch (mode)
        {
        case OpenMode::ReadOnly: break;
        case OpenMode::ReadWrite: access |= GENERIC_WRITE; break;
        case OpenMode::ReadWriteCreate: access |= GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
        case OpenMode::CreateExclusive: access |= GENERIC_WRITE; disposition = CREATE_NEW; break;
        }
        if (mode == OpenMode::ReadWriteCreate || mode == OpenMode::CreateExclusive)
            CheckFault("create", path);
        File file;
        // Sharing delete lets a reader's handle stay open while a writer renames over the file.
        HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
        {
            ec = LastError();
            return file;
        }
        file.path = path;
        file.handle = h;
        return file;
    }

    bool File::IsOpen() const { return handle != nullptr; }

    std::uint64_t File::Size(std::error_code& ec) const
    {
        ec.clear();
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(AsHandle(handle), &size))
        {
            ec = LastError();
            return 0;
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    std::size_t File::ReadAt(std::uint64_t offset, void* data, std::size_t size, std::error_code& ec) const
    {
        ec.clear();
        std::size_t done = 0;
        while (done < size)
        {
            OVERLAPPED at{};
            const std::uint64_t pos = offset + done;
            at.Offset = static_cast<DWORD>(pos);
            at.OffsetHigh = static_cast<DWORD>(pos >> 32);
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
            DWORD got = 0;
            if (!::ReadFile(AsHandle(handle), static_cast<char*>(data) + done, chunk, &got, &at))
            {
                if (::GetLastError() == ERROR_HANDLE_EOF)
                    break;
                ec = LastError();
                return done;
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size, std::error_code& ec)
    {
        ec.clear();
        const FaultAction action = CheckFault("write", path);
        const std::size_t limit = action == FaultAction::TornWrite ? size / 2 : size;
        std::size_t done = 0;
        while (done < limit)
        {
            OVERLAPPED at{};
            const std::uint64_t pos = offset + done;
            at.Offset = static_cast<DWORD>(pos);
            at.OffsetHigh = static_cast<DWORD>(pos >> 32);
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(limit - done, 1u << 30));
            DWORD put = 0;
            if (!::WriteFile(AsHandle(handle), static_cast<const char*>(data) + done, chunk, &put, &at))
            {
                ec = LastError();
                return false;
            }
            done += put;
        }
        if (action == FaultAction::TornWrite)
            throw SimulatedCrash{};
        return true;
    }

    bool File::Truncate(std::uint64_t size, std::error_code& ec)
    {
        ec.clear();
        CheckFault("truncate", path);
        FILE_END_OF_FILE_INFO info{};
        info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        if (!::SetFileInformationByHandle(AsHandle(handle), FileEndOfFileInfo, &info, sizeof info))
        {
            ec = LastError();
            return false;
        }
        return true;
    }

    bool File::Sync(std::error_code& ec)
    {
        ec.clear();
        CheckFault("sync", path);
        if (!::FlushFileBuffers(AsHandle(handle)))
        {
            ec = LastError();
            return false;
        }
        return true;
    }

    bool File::LockExclusive(std::chrono::milliseconds timeout, std::error_code& ec)
    {
        ec.clear();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        auto pause = std::chrono::milliseconds(1);
        for (;;)
        {
            OVERLAPPED at{};
            if (::LockFileEx(AsHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                             MAXDWORD, &at))
                return true;
            if (::GetLastError() != ERROR_LOCK_VIOLATION)
            {
                ec = LastError();
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline)
            {
                ec = std::make_error_code(std::errc::timed_out);
                return false;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }

    FileIdentity File::Identity(std::error_code& ec) const
    {
        ec.clear();
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(AsHandle(handle), &info))
        {
            ec = LastError();
            return {};
        }
        return {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    void File::Close()
    {
        if (handle != nullptr)
        {
            ::CloseHandle(AsHandle(handle)); // also releases the lock
            handle = nullptr;
        }
    }

    FileIdentity IdentityOf(const std::filesystem::path& path, std::error_code& ec)
    {
        File file = File::Open(path, OpenMode::ReadOnly, ec);
        if (!file.IsOpen())
            return {};
        return file.Identity(ec);
    }

    bool SyncDirectory(const std::filesystem::path&, std::error_code& ec)
    {
        // NTFS journals renames itself; MoveFileEx with MOVEFILE_WRITE_THROUGH flushes them.
        ec.clear();
        return true;
    }

    bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)
    {
        ec.clear();
        CheckFault("rename", to);
        if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        {
            ec = LastError();
            return false;
        }
        return true;
    }

    bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)
    {
        ec.clear();
        CheckFault("rename", to);
        if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        {
            ec = LastError();
            return false;
        }
        return true;
    }
}

#endif
