// Parts of the platform layer that are the same on every system: the fault
// hook and the operations composed from the primitives.
#include "platform/FileSystem.h"

#include <utility>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        // Created empty on first use and shared by SetFaultHook and CheckFault, so one hook covers
        // the whole process.
        FaultHook& InstalledHook()
        {
            static FaultHook hook;
            return hook;
        }
    }

    FaultHook SetFaultHook(FaultHook hook)
    {
        // Hands back the previous hook so the caller can reinstall it afterwards.
        return std::exchange(InstalledHook(), std::move(hook));
    }

    FaultAction CheckFault(const char* step, const std::filesystem::path& file)
    {
        const FaultHook& hook = InstalledHook();
        if (!hook)
            return FaultAction::Proceed;
        const FaultAction action = hook(FaultPoint{step, &file});
        // Crash becomes a SimulatedCrash exception; other actions are returned for the caller to
        // act on.
        if (action == FaultAction::Crash)
            throw SimulatedCrash{};
        return action;
    }

    std::filesystem::path AtomicTempPathFor(const std::filesystem::path& path)
    {
        std::filesystem::path temp = path;
        // Appends to the whole name, so "out.ip" becomes "out.ip.~tmp" beside the target.
        temp += ".~tmp";
        return temp;
    }

    bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::error_code& ec)
    {
        const std::filesystem::path temp = AtomicTempPathFor(path);
        std::error_code ignored;
        std::filesystem::remove(temp, ignored); // a leftover of an earlier crash
        {
            // CreateExclusive refuses an existing file, hence the removal above; the handle is
            // closed by the end of this block, before the rename.
            File file = File::Open(temp, OpenMode::CreateExclusive, ec);
            if (!file.IsOpen())
                return false;
            if (!file.WriteAt(0, bytes.data(), bytes.size(), ec) || !file.Sync(ec))
            {
                file.Close();
                std::filesystem::remove(temp, ignored);
                return false;
            }
        }
        // The temporary file was synced before this rename, so the new name refers to contents
        // already flushed.
        if (!ReplaceFile(temp, path, ec))
        {
            std::filesystem::remove(temp, ignored);
            return false;
        }
        // Flushes the directory so the rename itself survives a crash.
        return SyncDirectory(path.parent_path(), ec);
    }

    bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::error_code& ec)
    {
        File file = File::Open(path, OpenMode::ReadOnly, ec);
        if (!file.IsOpen())
            return false;
        const std::uint64_t size = file.Size(ec);
        if (ec)
            return false;
        // If the file shrank after Size, the final resize drops the unread tail; an empty file
        // yields an empty string.
        bytes.resize(static_cast<std::size_t>(size));
        const std::size_t got = file.ReadAt(0, bytes.data(), bytes.size(), ec);
        if (ec)
            return false;
        bytes.resize(got);
        return true;
    }

    std::string DescribeError(const std::error_code& ec)
    {
        return ec ? ec.message() : std::string("unknown error");
    }
}
