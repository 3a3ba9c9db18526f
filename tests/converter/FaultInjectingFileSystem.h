#pragma once
// A file system for crash tests: it hands every operation to the real one,
// but first counts the steps that change a file ("create", "write",
// "truncate", "sync", "rename") and, at a chosen step, simulates the process
// dying there. A crash throws SimulatedCrash before the step acts; a torn
// write writes the first half of its bytes, then throws. Files stay as the
// step left them, and handles close as the kernel would close them.
//
// Given a directory to watch, it also models a power loss: it remembers what
// each file of that directory held at its last flush (Sync or DataSync) and
// which names the directory held at its last flush (SyncDirectory), and
// PowerLoss() puts the directory back to that, keeping of each file's later
// writes only what the chosen Loss says. Files in the directory when
// watching starts count as flushed.

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // What a power loss keeps of the changes made since the last flush.
    struct Loss
    {
        // Whether renames, creations and removals since the directory's
        // last flush survive (all of them) or are lost (all of them).
        bool keepNames = false;
        // Of each file's writes and truncations since its last flush, how
        // many survive, from the first (more than there are: all of them).
        std::size_t keptChangesPerFile = 0;
        // Whether those are the last changes instead of the first: the disk
        // wrote later pages out before earlier ones.
        bool lastChangesKept = false;
        // Whether a file whose size grew keeps its new size with zeros where
        // the lost writes were (the size reached the device, the data did not).
        bool zerosWhereLost = false;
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

        // Starts modelling power losses for the files directly in directory.
        void WatchForPowerLoss(const std::filesystem::path& directory)
        {
            watched = directory.lexically_normal();
            for (const auto& entry : std::filesystem::directory_iterator(*watched))
                if (entry.is_regular_file())
                {
                    const int id = nextId++;
                    flushedNames[entry.path().filename()] = names[entry.path().filename()] = id;
                    contents[id].flushed = ReadReal(entry.path());
                }
        }

        // Puts the watched directory back to what its last flushes made
        // durable, keeping what loss says of the later changes. Every file
        // handle must be closed by then (the process is gone).
        void PowerLoss(const Loss& loss)
        {
            const auto& survivingNames = loss.keepNames ? names : flushedNames;
            for (const auto& entry : std::filesystem::directory_iterator(*watched))
                if (entry.is_regular_file() && !survivingNames.contains(entry.path().filename()))
                    std::filesystem::remove(entry.path());
            for (const auto& [name, id] : survivingNames)
                WriteReal(*watched / name, contents[id].Surviving(loss, SizeOfReal(*watched / name, id)));
            // What is on the disk now is all flushed.
            names.clear();
            flushedNames.clear();
            contents.clear();
            WatchForPowerLoss(*watched);
        }

        Result<std::unique_ptr<platform::OpenFile>> Open(const std::filesystem::path& path,
                                                         platform::OpenMode mode) override
        {
            if (mode == platform::OpenMode::ReadWriteCreate || mode == platform::OpenMode::CreateExclusive)
                Step("create");
            auto opened = real.Open(path, mode);
            if (!opened)
                return opened;
            std::optional<int> id;
            if (const auto name = WatchedName(path))
            {
                if (!names.contains(*name))
                    names[*name] = nextId++; // created: nothing of it is flushed yet
                id = names[*name];
            }
            return std::unique_ptr<platform::OpenFile>(std::make_unique<File>(*this, std::move(*opened), id));
        }
        Result<platform::FileIdentity> IdentityOf(const std::filesystem::path& path) override
        {
            return real.IdentityOf(path);
        }
        Result<void> SyncDirectory(const std::filesystem::path& directory) override
        {
            Step("sync");
            Result<void> synced = real.SyncDirectory(directory);
            if (synced && watched && directory.lexically_normal() == *watched)
                flushedNames = names;
            return synced;
        }
        Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to) override
        {
            Step("rename");
            Result<void> renamed = real.Replace(from, to);
            if (renamed)
                Rename(from, to);
            return renamed;
        }
        Result<void> RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
        {
            Step("rename");
            Result<void> renamed = real.RenameNoReplace(from, to);
            if (renamed)
                Rename(from, to);
            return renamed;
        }
        Result<void> Remove(const std::filesystem::path& path) override
        {
            Result<void> removed = real.Remove(path);
            if (const auto name = WatchedName(path); removed && name)
                names.erase(*name);
            return removed;
        }

    private:
        // A change to a file since its last flush: a write, or a truncation (resize).
        struct Change
        {
            std::uint64_t offset = 0;
            std::string bytes;
            std::optional<std::uint64_t> resize;
        };

        struct Content
        {
            std::string flushed;
            std::vector<Change> changes;

            // What survives of the file: the flushed bytes with the first
            // changes applied; with zerosWhereLost, padded with zeros to
            // sizeNow (its size before the loss).
            std::string Surviving(const Loss& loss, std::optional<std::uint64_t> sizeNow) const
            {
                std::string bytes = flushed;
                const std::size_t kept = std::min(loss.keptChangesPerFile, changes.size());
                for (std::size_t i = loss.lastChangesKept ? changes.size() - kept : 0;
                     i < (loss.lastChangesKept ? changes.size() : kept); ++i)
                {
                    const Change& change = changes[i];
                    if (change.resize)
                    {
                        bytes.resize(static_cast<std::size_t>(*change.resize), '\0');
                        continue;
                    }
                    if (bytes.size() < change.offset + change.bytes.size())
                        bytes.resize(static_cast<std::size_t>(change.offset + change.bytes.size()), '\0');
                    std::copy(change.bytes.begin(), change.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(change.offset));
                }
                if (loss.zerosWhereLost && sizeNow && *sizeNow > bytes.size())
                    bytes.resize(static_cast<std::size_t>(*sizeNow), '\0');
                return bytes;
            }
        };

        std::optional<std::filesystem::path> WatchedName(const std::filesystem::path& path) const
        {
            if (!watched || path.lexically_normal().parent_path() != *watched)
                return std::nullopt;
            return path.filename();
        }

        void Rename(const std::filesystem::path& from, const std::filesystem::path& to)
        {
            const auto fromName = WatchedName(from);
            const auto toName = WatchedName(to);
            if (!fromName || !toName || !names.contains(*fromName))
                return;
            names[*toName] = names[*fromName];
            names.erase(*fromName);
        }

        // The size the file with this id has now, if a name of it is still there.
        std::optional<std::uint64_t> SizeOfReal(const std::filesystem::path& path, int id) const
        {
            const auto named = names.find(path.filename());
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            if (named == names.end() || named->second != id || error)
                return std::nullopt;
            return size;
        }

        std::string ReadReal(const std::filesystem::path& path)
        {
            auto file = real.Open(path, platform::OpenMode::ReadOnly);
            if (!file)
                return {};
            return ReadWhole(**file);
        }

        static std::string ReadWhole(const platform::OpenFile& file)
        {
            const auto size = file.Size();
            std::string bytes(size ? static_cast<std::size_t>(*size) : 0, '\0');
            const auto got = file.ReadAt(0, bytes);
            bytes.resize(got ? *got : 0);
            return bytes;
        }

        void WriteReal(const std::filesystem::path& path, const std::string& bytes)
        {
            auto file = real.Open(path, platform::OpenMode::ReadWriteCreate);
            if (!file)
                return;
            (void)(*file)->Truncate(0);
            (void)(*file)->WriteAt(0, bytes);
        }

        // True when this step is to be torn; throws when it is to crash.
        bool Step(std::string_view name)
        {
            if (seen++ != target)
                return false;
            if (action == FaultAction::TornWrite && name == "write")
                return true;
            throw SimulatedCrash{};
        }

        void Record(std::optional<int> id, Change change)
        {
            if (id)
                contents[*id].changes.push_back(std::move(change));
        }

        void Flushed(std::optional<int> id, const platform::OpenFile& file)
        {
            if (!id)
                return;
            contents[*id].flushed = ReadWhole(file);
            contents[*id].changes.clear();
        }

        class File final : public platform::OpenFile
        {
        public:
            File(FaultInjectingFileSystem& owner, std::unique_ptr<platform::OpenFile> real, std::optional<int> id)
                : owner(owner), real(std::move(real)), id(id)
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
                    const std::string_view half = bytes.substr(0, bytes.size() / 2);
                    (void)real->WriteAt(offset, half);
                    owner.Record(id, {offset, std::string(half), std::nullopt});
                    throw SimulatedCrash{};
                }
                Result<void> written = real->WriteAt(offset, bytes);
                owner.Record(id, {offset, std::string(bytes), std::nullopt}); // a failed write may have written some
                return written;
            }
            Result<void> Truncate(std::uint64_t size) override
            {
                owner.Step("truncate");
                Result<void> truncated = real->Truncate(size);
                owner.Record(id, {0, {}, size});
                return truncated;
            }
            Result<void> Sync() override { return Flush(&platform::OpenFile::Sync); }
            Result<void> DataSync() override { return Flush(&platform::OpenFile::DataSync); }
            Result<void> LockExclusive(std::chrono::milliseconds timeout) override
            {
                return real->LockExclusive(timeout);
            }
            Result<platform::FileIdentity> Identity() const override { return real->Identity(); }

        private:
            // A flush, either kind: a step that may fail, and what the power-loss model keeps.
            Result<void> Flush(Result<void> (platform::OpenFile::*flush)())
            {
                owner.Step("sync");
                Result<void> synced = (real.get()->*flush)();
                if (synced)
                    owner.Flushed(id, *real);
                return synced;
            }

            FaultInjectingFileSystem& owner;
            std::unique_ptr<platform::OpenFile> real;
            std::optional<int> id;
        };

        platform::FileSystem& real;
        int seen = 0;
        int target = -1;
        FaultAction action = FaultAction::Crash;

        // The power-loss model: names map to file ids; contents by id.
        std::optional<std::filesystem::path> watched;
        std::map<std::filesystem::path, int> names, flushedNames;
        std::map<int, Content> contents;
        int nextId = 0;
    };
}
