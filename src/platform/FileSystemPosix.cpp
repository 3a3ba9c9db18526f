// POSIX implementation of the platform file layer.
#if !defined(_WIN32)

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        std::error_code LastError() { return {errno, std::system_category()}; }
    }

    File::~File() { Close(); }

    File::File(File&& other) noexcept : path(std::move(other.path)), fd(std::exchange(other.fd, -1)) {}

    File& File::operator=(File&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            path = std::move(other.path);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }

    File File::Open(const std::filesystem::path& path, OpenMode mode, std::error_code& ec)
    {
        ec.clear();
        int flags = O_CLOEXEC;
        switch (mode)
        {
        case OpenMode::ReadOnly: flags |= O_RDONLY; break;
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
        case OpenMode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
        case OpenMode::CreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        }
        if (mode == OpenMode::ReadWriteCreate || mode == OpenMode::CreateExclusive)
            CheckFault("create", path);
        File file;
        int fd;
        do
            fd = ::open(path.c_str(), flags, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
        {
            ec = LastError();
            return file;
        }
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        {
            ::close(fd);
            ec = std::make_error_code(std::errc::is_a_directory);
            return file;
        }
        file.path = path;
        file.fd = fd;
        return file;
    }

    bool File::IsOpen() const { return fd >= 0; }

    std::uint64_t File::Size(std::error_code& ec) const
    {
        ec.clear();
        struct stat st{};
        if (::fstat(fd, &st) != 0)
        {
            ec = LastError();
            return 0;
        }
        return static_cast<std::uint64_t>(st.st_size);
    }

    std::size_t File::ReadAt(std::uint64_t offset, void* data, std::size_t size, std::error_code& ec) const
    {
        ec.clear();
        auto* out = static_cast<char*>(data);
        std::size_t done = 0;
        while (done < size)
        {
            const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                ec = LastError();
                return done;
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size, std::error_code& ec)
    {
        ec.clear();
        const FaultAction action = CheckFault("write", path);
        const std::size_t limit = action == FaultAction::TornWrite ? size / 2 : size;
        const auto* in = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < limit)
        {
            const ssize_t n = ::pwrite(fd, in + done, limit - done, static_cast<off_t>(offset + done));
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                ec = LastError();
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        if (action == FaultAction::TornWrite)
            throw SimulatedCrash{};
        return true;
    }

    bool File::Truncate(std::uint64_t size, std::error_code& ec)
    {
        ec.clear();
        CheckFault("truncate", path);
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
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
        if (::fsync(fd) != 0)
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
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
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
        struct stat st{};
        if (::fstat(fd, &st) != 0)
        {
            ec = LastError();
            return {};
        }
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

    void File::Close()
    {
        if (fd >= 0)
        {
            ::close(fd); // also releases the flock
            fd = -1;
        }
    }

    FileIdentity IdentityOf(const std::filesystem::path& path, std::error_code& ec)
    {
        ec.clear();
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0)
        {
            ec = LastError();
            return {};
        }
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

    bool SyncDirectory(const std::filesystem::path& directory, std::error_code& ec)
    {
        ec.clear();
        const std::filesystem::path dir = directory.empty() ? std::filesystem::path(".") : directory;
        CheckFault("sync", dir);
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
        {
            ec = LastError();
            return false;
        }
        const bool ok = ::fsync(fd) == 0 || errno == EINVAL; // some file systems refuse directory fsync
        if (!ok)
            ec = LastError();
        ::close(fd);
        return ok;
    }

    bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)
    {
        ec.clear();
        CheckFault("rename", to);
        if (::rename(from.c_str(), to.c_str()) != 0)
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
        // link() fails with EEXIST rather than replacing; unlinking the old name
        // afterwards leaves the file only under its new name.
        if (::link(from.c_str(), to.c_str()) != 0)
        {
            ec = LastError();
            return false;
        }
        if (::unlink(from.c_str()) != 0)
        {
            ec = LastError();
            ::unlink(to.c_str());
            return false;
        }
        return true;
    }
}

#endif
