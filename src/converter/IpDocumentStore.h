#pragma once
// Changes an IP document and its two state files as one unit: under an
// exclusive lock on the binary state file, brings all three into agreement
// (recovering from crashes and damage), then appends a section or resets the
// document. The IP document is the record of truth; a section is committed
// once its frame is on disk. Each change is flushed in this order: the
// document, the log, then the header state file (replaced atomically), so a
// crash at any instant leaves the old or the new document.
//
// Every file operation goes through the FileSystem the store is given.
// Failures are Errors whose messages name the file by its path; warnings
// (repairs the caller need not act on) name files by their role, so that a
// directory can never make a warning read as an error. The one exception is
// the name a foreign file was moved aside to, which the user needs.

#include "converter/IpContentRecords.h"
#include "converter/StateFiles.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    // What a store operation repaired on the way, one text each, beginning
    // with "Warning:".
    using StoreWarnings = std::vector<std::wstring>;

    class IpDocumentStore
    {
    public:
        // How long to wait for another writer of the same document.
        static constexpr std::chrono::milliseconds kDefaultLockTimeout{30000};

        // Locks and opens the document at ipPath, creating it (and its state
        // files) when missing. ErrorKind::Busy when another writer keeps it
        // locked beyond lockTimeout.
        static Result<std::unique_ptr<IpDocumentStore>> Open(platform::FileSystem& files,
                                                             const std::filesystem::path& ipPath,
                                                             StoreWarnings& warnings,
                                                             std::chrono::milliseconds lockTimeout = kDefaultLockTimeout);

        // Appends section as the next one: its number and names are assigned here.
        Result<void> AppendSection(Section& section, const std::wstring& source, StoreWarnings& warnings);

        // Replaces the document by one without sections (same GUID).
        Result<void> ResetToEmpty();

        std::uint32_t SectionCount() const { return state.sectionCount; }
        std::uint64_t DocumentSize() const { return state.ipSize; }

    private:
        explicit IpDocumentStore(platform::FileSystem& files) : files(files) {}
        Result<void> Lock(std::chrono::milliseconds timeout);
        Result<void> OpenDocument(const std::optional<HeaderState>& header, StoreWarnings& warnings);
        Result<bool> TryFastPath(const HeaderState& header);
        Result<void> Recover(StoreWarnings& warnings);
        Result<void> AppendLogEntry(LogEntry entry);
        Result<void> WriteHeaderState();
        Result<void> CreateDocumentFile();
        std::wstring Describe(const std::filesystem::path& path) const;

        platform::FileSystem& files;
        std::filesystem::path ipPath, logPath, headerPath;
        std::unique_ptr<platform::OpenFile> ipFile, logFile;
        Guid guid{};
        HeaderState state;
        std::uint32_t lastSectionNumber = 0;
        bool createdFiles = false;
        bool reusedDocument = false; // an existing, valid document was opened
    };
}
