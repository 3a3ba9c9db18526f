#include "Platform.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#if defined(_WIN32)
#  include <windows.h>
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
        if (pid == 0)
        {
            // Own process group, so that a timeout can end whatever the test started.
            setpgid(0, 0);
            if (chdir(workingDirectory.c_str()) != 0)
                _exit(127);
            setenv("TMPDIR", tempDirectory.c_str(), 1);
            setenv("TMP", tempDirectory.c_str(), 1);
            setenv("TEMP", tempDirectory.c_str(), 1);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return static_cast<long>(pid);
    }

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

    void KillChild(long child)
    {
        kill(-static_cast<pid_t>(child), SIGKILL);
        kill(static_cast<pid_t>(child), SIGKILL);
    }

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

    std::string SelfExecutablePath(const char* argv0)
    {
        std::error_code ec;
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            return self.string();
        return std::filesystem::absolute(argv0, ec).string();
    }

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
    // Isolation on Windows would use CreateProcessW with a job object; the
    // runner reports it as unavailable there until that is built.
    long StartChild(const std::string&, const std::vector<std::string>&, const std::string&,
                    const std::string&, std::string& error)
    {
        error = "--isolate is not available on this platform";
        return -1;
    }
    std::optional<std::pair<long, ChildOutcome>> WaitForAnyChild(
        const std::vector<long>&, std::chrono::steady_clock::time_point)
    {
        return std::nullopt;
    }
    void KillChild(long) {}
    ChildOutcome WaitForChild(long) { return {}; }
    std::string SelfExecutablePath(const char* argv0) { return argv0; }
    std::string MakeTempDirectory(const std::string& prefix)
    {
        auto dir = std::filesystem::temp_directory_path() /
                   (prefix + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }
#endif
}
