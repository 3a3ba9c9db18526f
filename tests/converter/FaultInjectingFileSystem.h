#pragma once
// A file system for crash tests: it hands every operation to the real one,
// but first counts the steps that change a file ("create", "write",
// "truncate", "sync", "rename") and, at a chosen step, simulates the process
// dying there. A crash throws SimulatedCrash before the step acts; a torn
// write writes the first half of its bytes, then throws. Files stay as the
// step left them, and handles close as the kernel would close them.

#include "platform/FileSystem.h"

#include <memory>
#include <string_view>
#include <utility>

namespace fault_injection
{
    namespace platform = HtmlToIp::detail::platform;
    using HtmlToIp::detail::Result;

    enum class FaultAction
    {
        Crash,
        TornWrite, // at a step that is not a write, a crash
    };

    struct SimulatedCrash
    {
    };

    class FaultInjectingFileSystem final : public platform::FileSystem
    {
    public:
        // No fault until FailAt is called: then it only counts steps.
        explicit FaultInjectingFileSystem(platform::FileSystem& real = platform::SystemFileSystem()) : real(real) {}

        // The step with this index (from 0) fails with action.
        void FailAt(int stepIndex, FaultAction faultAction)
        {
            target = stepIndex;
            action = faultAction;
        }

        int StepsSeen() const { return seen; }

        Result<std::unique_ptr<platform::OpenFile>> Open(const std::filesystem::path& path,
                                                         platform::OpenMode mode) override
        {
            if (mode == platform::OpenMode::ReadWriteCreate || mode == platform::OpenMode::CreateExclusive)
                Step("create");
            auto opened = real.Open(path, mode);
            if (!opened)
                return opened;
            return std::unique_ptr<platform::OpenFile>(std::make_unique<File>(*this, std::move(*opened)));
        }
        Result<platform::FileIdentity> IdentityOf(const std::filesystem::path& path) override
        {
            return real.IdentityOf(path);
        }
        Result<void> SyncDirectory(const std::filesystem::path& directory) override
        {
            Step("sync");
            return real.SyncDirectory(directory);
        }
        Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override
        {
            Step("rename");
            return real.Replace(from, to);
        }
        Result<void> RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
        {
            Step("rename");
            return real.RenameNoReplace(from, to);
        }
        Result<void> Remove(const std::filesystem::path& path) override { return real.Remove(path); }

    private:
        // True when this step is to be torn; throws when it is to crash.
        bool Step(std::string_view name)
        {
            if (seen++ != target)
                return false;
            if (action == FaultAction::TornWrite && name == "write")
                return true;
            throw SimulatedCrash{};
        }

        class File final : public platform::OpenFile
        {
        public:
            File(FaultInjectingFileSystem& owner, std::unique_ptr<platform::OpenFile> real)
                : owner(owner), real(std::move(real))
            {
            }
            const std::filesystem::path& Path() const override { return real->Path(); }
            Result<std::uint64_t> Size() const override { return real->Size(); }
            Result<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) const override
            {
                return real->ReadAt(offset, buffer);
            }
            Result<void> WriteAt(std::uint64_t offset, std::string_view bytes) override
            {
                if (owner.Step("write"))
                {
                    (void)real->WriteAt(offset, bytes.substr(0, bytes.size() / 2));
                    throw SimulatedCrash{};
                }
                return real->WriteAt(offset, bytes);
            }
            Result<void> Truncate(std::uint64_t size) override
            {
                owner.Step("truncate");
                return real->Truncate(size);
            }
            Result<void> Sync() override
            {
                owner.Step("sync");
                return real->Sync();
            }
            Result<void> LockExclusive(std::chrono::milliseconds timeout) override
            {
                return real->LockExclusive(timeout);
            }
            Result<platform::FileIdentity> Identity() const override { return real->Identity(); }

        private:
            FaultInjectingFileSystem& owner;
            std::unique_ptr<platform::OpenFile> real;
        };

        platform::FileSystem& real;
        int seen = 0;
        int target = -1;
        FaultAction action = FaultAction::Crash;
    };
}
