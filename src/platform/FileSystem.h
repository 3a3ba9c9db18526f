#pragma once
// The file system as the library uses it: positioned reads and writes,
// durable flushes (file and directory), atomic rename, exclusive create and a
// whole-file lock with a bounded wait. Behind an interface so that the
// document store can be handed another implementation (tests inject faults
// through one); SystemFileSystem() is the real one, for POSIX and Windows.
// Failures come back as Errors carrying the system's code; nothing here
// throws but std::bad_alloc.

#include "common/Result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace HtmlToIp::detail::platform
{
    enum class OpenMode
    {
        ReadOnly,        // must exist
        ReadWrite,       // must exist
        ReadWriteCreate, // created when missing
        CreateExclusive, // fails when the path exists
    };

    // Identity of the file behind a handle or a path: tells whether a path was
    // replaced (renamed over, deleted) since a handle to it was opened.
    struct FileIdentity
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    // An open file; closing it (destroying it) releases its lock.
    class OpenFile
    {
    public:
        virtual ~OpenFile() = default;

        virtual const std::filesystem::path& Path() const = 0;
        virtual Result<std::uint64_t> Size() const = 0;
        // Reads up to buffer.size() bytes at offset; how many were read (fewer
        // at the end of the file).
        virtual Result<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) const = 0;
        // Writes all bytes at offset.
        virtual Result<void> WriteAt(std::uint64_t offset, std::string_view bytes) = 0;
        virtual Result<void> Truncate(std::uint64_t size) = 0;
        // Flushes data and metadata to the device.
        virtual Result<void> Sync() = 0;
        // Flushes data, and only the metadata needed to read it back (the
        // size), to the device: cheaper than Sync where times need not be kept.
        virtual Result<void> DataSync() = 0;
        // Exclusive advisory lock on the whole file, held until the file is
        // closed. Polls until timeout; ErrorKind::Busy when another holder keeps it.
        virtual Result<void> LockExclusive(std::chrono::milliseconds timeout) = 0;
        virtual Result<FileIdentity> Identity() const = 0;
    };

    class FileSystem
    {
    public:
        virtual ~FileSystem() = default;

        // Opens regular files only, and never blocks doing so (a FIFO is
        // refused at once). ErrorKind::NotFound when a file that must exist
        // does not, AlreadyExists for CreateExclusive on a taken path,
        // InvalidArgument for a directory, Unsupported for anything else that
        // is not a regular file (a FIFO, a device, a socket).
        virtual Result<std::unique_ptr<OpenFile>> Open(const std::filesystem::path& path, OpenMode mode) = 0;
        // Identity of the file at path; NotFound when there is none.
        virtual Result<FileIdentity> IdentityOf(const std::filesystem::path& path) = 0;
        // Flushes a directory entry (after create or rename) to the device.
        virtual Result<void> SyncDirectory(const std::filesystem::path& directory) = 0;
        // Renames from onto to, replacing to atomically where it exists.
        virtual Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
        // Renames from to to only if to does not exist (AlreadyExists otherwise).
        virtual Result<void> RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
        // Removes a file; a missing one is no failure.
        virtual Result<void> Remove(const std::filesystem::path& path) = 0;
    };

    // The operating system's file system.
    FileSystem& SystemFileSystem();

    // Writes a whole file so that a crash leaves either the old file or the
    // complete new one: a temporary sibling is written, flushed and renamed
    // over path, then the directory is flushed.
    Result<void> WriteFileAtomically(FileSystem& files, const std::filesystem::path& path, std::string_view bytes);

    // Writes a temporary sibling and renames it over path without flushing
    // either: other processes see the old file or the complete new one, but
    // after a power loss path may hold the old file, the new one, or an empty
    // or partial one. Only for files that are checked when read and rebuilt
    // when they do not check out.
    Result<void> ReplaceFileUnflushed(FileSystem& files, const std::filesystem::path& path, std::string_view bytes);

    // The temporary sibling WriteFileAtomically uses for path; a crash may
    // leave it behind, and the next writer removes it.
    std::filesystem::path AtomicTempPathFor(const std::filesystem::path& path);

    // A whole file's bytes. A file larger than maxBytes is not read:
    // ErrorKind::Unsupported, with a message that gives both sizes.
    Result<std::string> ReadWholeFile(FileSystem& files, const std::filesystem::path& path,
                                      std::uint64_t maxBytes = UINT64_MAX);

    // The error for a path that names a FIFO, a device or a socket.
    Error NotARegularFile();

    // For implementations of OpenFile::LockExclusive: calls tryLock, which
    // is true when it took the lock and false when another holder has it,
    // with growing pauses until it takes the lock or timeout has passed
    // (ErrorKind::Busy).
    Result<void> PollForLock(std::chrono::milliseconds timeout, const std::function<Result<bool>()>& tryLock);

    // The Error for a failed system call: its kind from the code, the
    // system's text of the code as its message.
    Error SystemError(std::error_code code);
}
