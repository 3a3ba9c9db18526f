#pragma once
// The runner's contact with the operating system: loading modules, child
// processes and temporary directories. POSIX here; Windows equivalents are
// guarded by _WIN32.

#include <chrono>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace utb
{
    class DynamicLibrary
    {
    public:
        DynamicLibrary() = default;
        ~DynamicLibrary();
        DynamicLibrary(const DynamicLibrary&) = delete;
        DynamicLibrary& operator=(const DynamicLibrary&) = delete;

        // False with error() set when the library cannot be loaded.
        bool open(const std::string& path);
        void* symbol(const char* name);
        const std::string& error() const { return lastError; }

    private:
        void* handle = nullptr;
        std::string lastError;
    };

    // A readable class name from run-time type information ("CFooTest").
    std::string DemangleTypeName(const std::type_info& type);

    struct ChildOutcome
    {
        enum class Kind { Exited, Signalled, TimedOut, FailedToStart };
        Kind kind = Kind::FailedToStart;
        int code = 0;        // exit status or signal number
        std::string detail;  // signal name or start error
    };

    // Starts program with args in workingDirectory, with the temporary-directory
    // variables pointing at tempDirectory. Returns a handle (>0) or -1.
    long StartChild(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingDirectory, const std::string& tempDirectory,
                    std::string& error);

    // Waits for any of the given children, up to deadline; returns the one
    // that ended with its outcome, or nothing when the deadline passed first.
    std::optional<std::pair<long, ChildOutcome>> WaitForAnyChild(
        const std::vector<long>& children, std::chrono::steady_clock::time_point deadline);

    void KillChild(long child);
    ChildOutcome WaitForChild(long child);

    // The path of the running executable.
    std::string SelfExecutablePath(const char* argv0);

    // A new, empty directory under the system temporary directory.
    std::string MakeTempDirectory(const std::string& prefix);
}
