#pragma once
// The few operating-system file operations that crash-safe documents need:
// positioned reads and writes, durable flushes (file and directory), atomic
// rename, exclusive create and a whole-file lock with a bounded wait.
// POSIX and Windows implementations; nothing here throws except
// SimulatedCrash (from the fault-injection hook) and std::bad_alloc.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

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

    class File
    {
    public:
        File() = default;
        ~File();
        File(File&& other) noexcept;
        File& operator=(File&& other) noexcept;
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        static File Open(const std::filesystem::path& path, OpenMode mode, std::error_code& ec);

        bool IsOpen() const;
        const std::filesystem::path& Path() const { return path; }

        std::uint64_t Size(std::error_code& ec) const;
        // Reads up to size bytes at offset; returns how many were read (less at
        // the end of the file).
        std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size, std::error_code& ec) const;
        // Writes all bytes at offset.
        bool WriteAt(std::uint64_t offset, const void* data, std::size_t size, std::error_code& ec);
        bool Truncate(std::uint64_t size, std::error_code& ec);
        // Flushes data and metadata to the device.
        bool Sync(std::error_code& ec);

        // Exclusive advisory lock on the whole file, released by Close. Polls
        // until timeout; false with ec = timed_out when another holder keeps it.
        bool LockExclusive(std::chrono::milliseconds timeout, std::error_code& ec);

        FileIdentity Identity(std::error_code& ec) const;
        void Close();

    private:
        std::filesystem::path path;
#if defined(_WIN32)
        void* handle = nullptr;
#else
        int fd = -1;
#endif
    };

    // Identity of the file at path; ec set when there is none.
    FileIdentity IdentityOf(const std::filesystem::path& path, std::error_code& ec);

    // Flushes a directory entry (after create or rename) to the device.
    bool SyncDirectory(const std::filesystem::path& directory, std::error_code& ec);

    // Renames from onto to, replacing to atomically where it exists.
    bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

    // Renames from to to only if to does not exist (ec = file_exists otherwise).
    bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

    // Writes a whole file so that a crash leaves either the old file or the
    // complete new one: a temporary sibling is written, flushed and renamed
    // over path, then the directory is flushed.
    bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::error_code& ec);

    // The temporary sibling WriteFileAtomically uses for path; a crash may
    // leave it behind, and the next writer removes it.
    std::filesystem::path AtomicTempPathFor(const std::filesystem::path& path);

    // Reads a whole file; false with ec set when it cannot be read.
    bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::error_code& ec);

    // Text of a system error for messages.
    std::string DescribeError(const std::error_code& ec);

    // ---- Fault injection (tests) ----
    //
    // Every step that changes a file first asks the hook. Returning
    // FaultAction::Crash makes the step throw SimulatedCrash before it acts;
    // TornWrite writes only the first half of the bytes, then throws. The
    // thrown exception models the process dying at that instant: files stay as
    // they are and handles are closed as the kernel would close them.
    enum class FaultAction
    {
        Proceed,
        Crash,
        TornWrite,
    };

    struct FaultPoint
    {
        const char* step; // "write", "truncate", "sync", "rename", "create"
        const std::filesystem::path* file;
    };

    using FaultHook = std::function<FaultAction(const FaultPoint&)>;

    struct SimulatedCrash
    {
    };

    // Installs hook (empty to remove); returns the previous one. Not thread-safe:
    // tests install it before converting.
    FaultHook SetFaultHook(FaultHook hook);

    // Consulted by the implementations; throws SimulatedCrash on Crash.
    FaultAction CheckFault(const char* step, const std::filesystem::path& file);
}
