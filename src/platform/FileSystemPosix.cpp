// POSIX implementation of the operating system's file system.
#if !defined(_WIN32)

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        // Reads errno at once; callers below take it before any further call, such as close or
        // unlink, can change errno.
        Error LastError() { return SystemError({errno, std::system_category()}); }

        // Device and inode together identify a file, so two paths that reach the same file, such
        // as hard links, give equal identities.
        FileIdentity IdentityOfStat(const struct stat& st)
        {
            return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        }

        class PosixFile final : public OpenFile
        {
        public:
            // Takes ownership of fd; copying is deleted so only one object closes it.
            PosixFile(std::filesystem::path path, int fd) : path(std::move(path)), fd(fd) {}
            ~PosixFile() override { ::close(fd); } // also releases the flock
            PosixFile(const PosixFile&) = delete;
            PosixFile& operator=(const PosixFile&) = delete;

            const std::filesystem::path& Path() const override { return path; }

            Result<std::uint64_t> Size() const override
            {
                struct stat st{};
                if (::fstat(fd, &st) != 0)
                    return LastError();
                return static_cast<std::uint64_t>(st.st_size);
            }

            Result<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) const override
            {
                std::size_t done = 0;
                // pread may return fewer bytes than asked, so it is repeated; interrupted calls
                // are retried, and a return of 0 means end of file, e.g. reading 16 bytes at
                // offset 4 of a 10-byte file returns 6.
                while (done < buffer.size())
                {
                    const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done,
                                              static_cast<off_t>(offset + done));
                    if (n < 0)
                    {
                        if (errno == EINTR)
                            continue;
                        return LastError();
                    }
                    if (n == 0)
                        break;
                    done += static_cast<std::size_t>(n);
                }
                return done;
            }

            Result<void> WriteAt(std::uint64_t offset, std::string_view bytes) override
            {
                std::size_t done = 0;
                // pwrite can also write only part of the range, so the loop continues from where
                // it stopped, retrying on EINTR.
                while (done < bytes.size())
                {
                    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                               static_cast<off_t>(offset + done));
                    if (n < 0)
                    {
                        if (errno == EINTR)
                            continue;
                        return LastError();
                    }
                    done += static_cast<std::size_t>(n);
                }
                return Success();
            }

            Result<void> Truncate(std::uint64_t size) override
            {
                // ftruncate shortens the file or extends it with zero bytes.
                if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
                    return LastError();
                return Success();
            }

            Result<void> Sync() override
            {
                if (::fsync(fd) != 0)
                    return LastError();
                return Success();
            }

            Result<void> DataSync() override
            {
                // fdatasync skips metadata that reading the data back does not need, such as the
                // modification time.
                if (::fdatasync(fd) != 0)
                    return LastError();
                return Success();
            }

            Result<void> LockExclusive(std::chrono::milliseconds timeout) override
            {
                // The attempt never blocks: true when the lock is taken, false when another holder
                // has it, an error otherwise; EINTR retries at once.
                return PollForLock(timeout, [this]() -> Result<bool> {
                    for (;;)
                    {
                        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                            return true;
                        if (errno == EWOULDBLOCK)
                            return false;
                        if (errno != EINTR)
                            return LastError();
                    }
                });
            }

            Result<FileIdentity> Identity() const override
            {
                struct stat st{};
                // Uses the open descriptor, so the identity is that of the file opened even if its
                // path now names another.
                if (::fstat(fd, &st) != 0)
                    return LastError();
                return IdentityOfStat(st);
            }

        private:
            std::filesystem::path path;
            int fd;
        };

        class PosixFileSystem final : public FileSystem
        {
        public:
            Result<std::unique_ptr<OpenFile>> Open(const std::filesystem::path& path, OpenMode mode) override
            {
                // O_CLOEXEC keeps the descriptor out of programs started by exec.
                int flags = O_CLOEXEC;
                switch (mode)
                {
                case OpenMode::ReadOnly: flags |= O_RDONLY; break;
                case OpenMode::ReadWrite: flags |= O_RDWR; break;
                case OpenMode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
                case OpenMode::CreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL; break;
                }
                // Non-blocking, so that opening a FIFO returns at once instead
                // of waiting for a writer; anything but a regular file is then
                // refused, and the flag cleared for ordinary blocking I/O.
                flags |= O_NONBLOCK;
                // 0666 is narrowed by the process umask when the file is created; an open
                // interrupted by a signal is retried.
                int fd;
                do
                    fd = ::open(path.c_str(), flags, 0666);
                while (fd < 0 && errno == EINTR);
                if (fd < 0)
                    return LastError();
                struct stat st{};
                if (::fstat(fd, &st) != 0)
                {
                    Error error = LastError();
                    ::close(fd);
                    return error;
                }
                // A directory gets its own is_a_directory error; FIFOs, sockets and devices get
                // NotARegularFile.
                if (!S_ISREG(st.st_mode))
                {
                    ::close(fd);
                    return S_ISDIR(st.st_mode) ? SystemError(std::make_error_code(std::errc::is_a_directory))
                                               : NotARegularFile();
                }
                // Clears O_NONBLOCK while keeping the other status flags.
                if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
                {
                    Error error = LastError();
                    ::close(fd);
                    return error;
                }
                return std::unique_ptr<OpenFile>(std::make_unique<PosixFile>(path, fd));
            }

            Result<FileIdentity> IdentityOf(const std::filesystem::path& path) override
            {
                struct stat st{};
                // stat follows symbolic links, so this is the identity of the link's target.
                if (::stat(path.c_str(), &st) != 0)
                    return LastError();
                return IdentityOfStat(st);
            }

            Result<void> SyncDirectory(const std::filesystem::path& directory) override
            {
                // parent_path of a bare name such as "out.ip" is empty, which here means the
                // current directory.
                const std::filesystem::path dir = directory.empty() ? std::filesystem::path(".") : directory;
                // O_DIRECTORY makes the open fail if the path is not a directory.
                const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0)
                    return LastError();
                // Some file systems refuse to flush a directory; there is nothing more to do then.
                Result<void> result = ::fsync(fd) == 0 || errno == EINVAL ? Success() : LastError();
                ::close(fd);
                return result;
            }

            Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override
            {
                // rename replaces an existing target in one step.
                if (::rename(from.c_str(), to.c_str()) != 0)
                    return LastError();
                return Success();
            }

            Result<void> RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
            {
                // link() fails with EEXIST rather than replacing; unlinking the old name
                // afterwards leaves the file only under its new name.
                if (::link(from.c_str(), to.c_str()) != 0)
                    return LastError();
                // If the old name cannot be removed, the new link is dropped again so the file
                // keeps only its old name; the error is taken first, as the second unlink may
                // change errno.
                if (::unlink(from.c_str()) != 0)
                {
                    Error error = LastError();
                    ::unlink(to.c_str());
                    return error;
                }
                return Success();
            }

            Result<void> Remove(const std::filesystem::path& path) override
            {
                // A missing file counts as removed.
                if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                    return LastError();
                return Success();
            }
        };
    }

    FileSystem& SystemFileSystem()
    {
        // One instance per process, built on first call.
        static PosixFileSystem files;
        return files;
    }
}

#endif
