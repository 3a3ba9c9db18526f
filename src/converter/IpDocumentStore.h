#pragma once
// Changes an IP document and its two state files as one unit: under an
// exclusive lock on the binary state file, brings all three into agreement
// (recovering from crashes and damage), then appends a section or resets the
// document. The IP document is the record of truth; a section is committed
// once its frame is on disk. Each change is flushed in this order: the
// document, the log, then the header state file (replaced atomically), so a
// crash at any instant leaves the old or the new document.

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
    struct StoreMessages
    {
        std::wstring error;                 // contains "Error" when set
        std::vector<std::wstring> warnings; // never contain "Error"
    };

    class IpDocumentStore
    {
    public:
        // How long to wait for another writer of the same document.
        static constexpr std::chrono::milliseconds kDefaultLockTimeout{30000};

        // Locks and opens the document at ipPath, creating it (and its state
        // files) when missing. Null with messages.error set on failure.
        static std::unique_ptr<IpDocumentStore> Open(const std::filesystem::path& ipPath, StoreMessages& messages,
                                                     std::chrono::milliseconds lockTimeout = kDefaultLockTimeout);

        // Appends section as the next one: its number and names are assigned here.
        bool AppendSection(Section& section, const std::wstring& source, StoreMessages& messages);

        // Replaces the document by one without sections (same GUID).
        bool ResetToEmpty(StoreMessages& messages);

        std::uint32_t SectionCount() const { return state.sectionCount; }
        std::uint64_t DocumentSize() const { return state.ipSize; }

    private:
        IpDocumentStore() = default;
        bool Lock(std::chrono::milliseconds timeout, StoreMessages& messages);
        bool OpenDocument(const std::optional<HeaderState>& header, StoreMessages& messages);
        bool TryFastPath(const HeaderState& header);
        bool Recover(StoreMessages& messages);
        bool AppendLogEntry(LogEntry entry, StoreMessages& messages);
        bool WriteHeaderState(StoreMessages& messages);
        bool CreateDocumentFile(StoreMessages& messages);
        std::wstring Describe(const std::filesystem::path& path) const;

        std::filesystem::path ipPath, logPath, headerPath;
        platform::File ipFile, logFile;
        Guid guid{};
        HeaderState state;
        std::uint32_t lastSectionNumber = 0;
        bool createdFiles = false;
        bool reusedDocument = false; // an existing, valid document was opened
    };
}
