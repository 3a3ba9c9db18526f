/*
 * Starts, watches, ends and reaps the child processes that run isolated test cases. There are two
 * builds of the same functions: one over fork, execv and waitpid, and one over CreateProcess and
 * process handles. A child is known by a long id, its process id. StartChild returns that id, or
 * -1 with error set. WaitForAnyChild polls a set of ids until one has ended or a deadline passes.
 * KillChild ends a child, and WaitForChild blocks until it ends and returns its outcome. On
 * Windows the open handles sit in one process-wide map that StartChild fills and only reaping
 * empties, so each started child should be reaped once through WaitForAnyChild or WaitForChild.
 */
#include "Platform.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#if defined(_WIN32)
#  include <windows.h>
#  include <cstdio>
#  include <map>
#else
#  include <csignal>
#  include <cstdlib>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace utb
{
#if !defined(_WIN32)
    namespace
    {
        // A normal exit gives Exited with the exit status, and death by a signal gives Signalled
        // with the signal number and strsignal's text. Any other status, such as a stopped child,
        // returns the outcome as default-constructed.
        ChildOutcome OutcomeFromStatus(int status)
        {
            ChildOutcome out;
            if (WIFEXITED(status))
            {
                out.kind = ChildOutcome::Kind::Exited;
                out.code = WEXITSTATUS(status);
            }
            else if (WIFSIGNALED(status))
            {
                out.kind = ChildOutcome::Kind::Signalled;
                out.code = WTERMSIG(status);
                const char* name = strsignal(out.code);
                out.detail = name ? name : "signal";
            }
            return out;
        }
    }

    long StartChild(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingDirectory, const std::string& tempDirectory,
                    std::string& error)
    {
        // argv[0] is the program path itself, followed by args. argv holds pointers into
        // argvStore's strings, so argvStore must stay alive until execv, and execv needs the
        // closing null entry.
        std::vector<std::string> argvStore;
        argvStore.push_back(program);
        argvStore.insert(argvStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argvStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_t pid = fork();
        if (pid < 0)
        {
            error = std::string("fork failed: ") + std::strerror(errno);
            return -1;
        }
        // A failed chdir or execv ends the child with status 127. The parent then sees an ordinary
        // Exited outcome with code 127, not a start error; StartChild only fails when fork does.
        if (pid == 0)
        {
            // Own process group, so that a timeout can end whatever the test started.
            setpgid(0, 0);
            if (chdir(workingDirectory.c_str()) != 0)
                _exit(127);
            // All three names are set so that the test's temporary files land in its own
            // directory, whichever variable its code reads.
            setenv("TMPDIR", tempDirectory.c_str(), 1);
            setenv("TMP", tempDirectory.c_str(), 1);
            setenv("TEMP", tempDirectory.c_str(), 1);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return static_cast<long>(pid);
    }

    // Children are checked in list order, so when several have ended the first listed one is
    // reported. ECHILD means the id is not, or is no longer, a child of this process, and it is
    // reported as FailedToStart. The deadline is tested only after a full scan, so a deadline
    // already past still gives one pass. An empty list sleeps until the deadline and returns
    // nullopt.
    std::optional<std::pair<long, ChildOutcome>> WaitForAnyChild(
        const std::vector<long>& children, std::chrono::steady_clock::time_point deadline)
    {
        for (;;)
        {
            for (long child : children)
            {
                int status = 0;
                pid_t r = waitpid(static_cast<pid_t>(child), &status, WNOHANG);
                if (r == static_cast<pid_t>(child))
                    return std::make_pair(child, OutcomeFromStatus(status));
                if (r < 0 && errno == ECHILD)
                {
                    ChildOutcome lost;
                    lost.kind = ChildOutcome::Kind::FailedToStart;
                    lost.detail = "child process vanished";
                    return std::make_pair(child, lost);
                }
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The negative id signals the process group that the child made with setpgid, so anything the
    // test started dies too. The second call reaches the child itself if it had not yet made its
    // group. The child is not reaped here; a wait must follow.
    void KillChild(long child)
    {
        kill(-static_cast<pid_t>(child), SIGKILL);
        kill(static_cast<pid_t>(child), SIGKILL);
    }

    // Retries when a signal interrupts the wait. Any other error returns a default outcome whose
    // detail is the error text.
    ChildOutcome WaitForChild(long child)
    {
        int status = 0;
        while (waitpid(static_cast<pid_t>(child), &status, 0) < 0)
        {
            if (errno != EINTR)
            {
                ChildOutcome lost;
                lost.detail = std::strerror(errno);
                return lost;
            }
        }
        return OutcomeFromStatus(status);
    }

    // Reads the Linux /proc link to the running executable. Where that fails, it falls back to
    // argv0 resolved against the current directory.
    std::string SelfExecutablePath(const char* argv0)
    {
        std::error_code ec;
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            return self.string();
        return std::filesystem::absolute(argv0, ec).string();
    }

    // mkdtemp replaces the trailing XXXXXX with unique characters in place and creates the
    // directory, so it works on a writable copy of the pattern. An empty string means no directory
    // was made. The system temp path falls back to /tmp when it cannot be found.
    std::string MakeTempDirectory(const std::string& prefix)
    {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec)
            base = "/tmp";
        std::string pattern = base + "/" + prefix + "XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            return {};
        return std::string(buffer.data());
    }
#else
    namespace
    {
        // Child handles by the id the runner holds (the process id).
        std::map<long, HANDLE>& Children()
        {
            // Created on first use and shared by every function below. Each entry holds an open
            // process handle from StartChild until Reap closes it.
            static std::map<long, HANDLE> children;
            return children;
        }

        // One argument quoted as the C runtime splits a command line.
        std::string QuoteArgument(const std::string& arg)
        {
            // Text with no space, tab or quote is returned as it is, but an empty argument becomes
            // a quoted empty string. Backslashes count only before a quote: a\"b becomes a\\\"b
            // (two for the backslash plus one for the quote). Trailing backslashes are doubled
            // because the closing quote follows them.
            if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
                return arg;
            std::string out = "\"";
            std::size_t backslashes = 0;
            for (char c : arg)
            {
                if (c == '\\')
                {
                    ++backslashes;
                    continue;
                }
                out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
                backslashes = 0;
                out.push_back(c);
            }
            out.append(backslashes * 2, '\\');
            return out + "\"";
        }

        // A failed query returns a default outcome with a detail. Otherwise 0xC0000005 becomes
        // Signalled with code 5 (the low 16 bits) and detail "exception 0xC0000005". KillChild's
        // 0xC000013A therefore reads as Signalled with code 314.
        ChildOutcome OutcomeOf(HANDLE process)
        {
            ChildOutcome out;
            DWORD code = 0;
            if (!GetExitCodeProcess(process, &code))
            {
                out.detail = "exit code unavailable";
                return out;
            }
            // Exit codes in the NTSTATUS error range are unhandled exceptions
            // (0xC0000005 an access violation): the counterpart of a signal.
            if (code >= 0xC0000000u)
            {
                char text[32];
                std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
                out.kind = ChildOutcome::Kind::Signalled;
                out.code = static_cast<int>(code & 0xFFFF);
                out.detail = text;
            }
            else
            {
                out.kind = ChildOutcome::Kind::Exited;
                out.code = static_cast<int>(code);
            }
            return out;
        }

        // Collects the outcome and closes the handle, then erases the entry so the id is no longer
        // tracked. A second Reap of the same id, or an id never started, gives "child process
        // vanished".
        ChildOutcome Reap(long child)
        {
            auto& children = Children();
            auto it = children.find(child);
            if (it == children.end())
            {
                ChildOutcome lost;
                lost.detail = "child process vanished";
                return lost;
            }
            ChildOutcome out = OutcomeOf(it->second);
            CloseHandle(it->second);
            children.erase(it);
            return out;
        }
    }

    long StartChild(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingDirectory, const std::string& tempDirectory,
                    std::string& error)
    {
        // CreateProcessA may write into the command line it is given, so it gets a null-terminated
        // mutable copy rather than the string's own buffer.
        std::string commandLine = QuoteArgument(program);
        for (const auto& a : args)
            commandLine += " " + QuoteArgument(a);
        std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
        mutableLine.push_back('\0');

        // The child inherits the environment; TMP and TEMP are set around the
        // start only (the runner starts children from one thread).
        char oldTmp[32768] = {}, oldTemp[32768] = {};
        // A return of 0 means the variable was unset or could not be read. Restoring then passes
        // null, which removes the variable from the runner's environment.
        const DWORD hadTmp = GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
        const DWORD hadTemp = GetEnvironmentVariableA("TEMP", oldTemp, sizeof oldTemp);
        SetEnvironmentVariableA("TMP", tempDirectory.c_str());
        SetEnvironmentVariableA("TEMP", tempDirectory.c_str());

        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        const BOOL started = CreateProcessA(program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0,
                                            nullptr, workingDirectory.c_str(), &startup, &info);
        // Captured at once, because the SetEnvironmentVariableA calls that follow can change the
        // last error.
        const DWORD startError = GetLastError();

        SetEnvironmentVariableA("TMP", hadTmp ? oldTmp : nullptr);
        SetEnvironmentVariableA("TEMP", hadTemp ? oldTemp : nullptr);
        if (!started)
        {
            error = "CreateProcess failed with error " + std::to_string(startError);
            return -1;
        }
        // Only the process handle is needed to wait and terminate, so the thread handle is closed
        // here and not leaked.
        CloseHandle(info.hThread);
        const long id = static_cast<long>(info.dwProcessId);
        Children()[id] = info.hProcess;
        return id;
    }

    std::optional<std::pair<long, ChildOutcome>> WaitForAnyChild(
        const std::vector<long>& children, std::chrono::steady_clock::time_point deadline)
    {
        for (;;)
        {
            for (long child : children)
            {
                auto it = Children().find(child);
                // A zero timeout only tests whether the process has ended. An id missing from the
                // map counts as ended and is reaped as vanished.
                if (it == Children().end() || WaitForSingleObject(it->second, 0) == WAIT_OBJECT_0)
                    return std::make_pair(child, Reap(child));
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Ends only the child's own process, not processes it started. The handle stays in the map
    // until the child is reaped.
    void KillChild(long child)
    {
        auto it = Children().find(child);
        if (it != Children().end())
            TerminateProcess(it->second, 0xC000013Au);  // as an interrupted process ends
    }

    // An unknown id skips the wait, and Reap reports it as vanished.
    ChildOutcome WaitForChild(long child)
    {
        auto it = Children().find(child);
        if (it != Children().end())
            WaitForSingleObject(it->second, INFINITE);
        return Reap(child);
    }

    std::string SelfExecutablePath(const char* argv0)
    {
        char buffer[32768];
        const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
        // GetModuleFileNameA returns the full buffer size when the path was cut short. That case,
        // or a failure returning 0, falls back to argv0 as given.
        return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string(argv0);
    }

    std::string MakeTempDirectory(const std::string& prefix)
    {
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        if (ec)
            return {};
        // Each name is prefix, process id, tick count and attempt number, as in p1234_98765_0.
        // create_directory returns false when the directory already exists, so a clash moves on to
        // the next attempt. After 100 clashes, or when there is no temp path, the result is empty.
        for (unsigned attempt = 0; attempt < 100; ++attempt)
        {
            const auto dir = base / (prefix + std::to_string(GetCurrentProcessId()) + "_" +
                                     std::to_string(GetTickCount64()) + "_" + std::to_string(attempt));
            if (std::filesystem::create_directory(dir, ec))
                return dir.string();
        }
        return {};
    }
#endif
}
