#pragma once
// Changes an IP document and its two state files as one unit: under an
// exclusive lock on the binary state file, makes sure the state files belong
// to this document, brings all three into agreement (recovering from crashes
// and damage), then appends a section or resets the document.
//
// The binary state file (the log) is the commit point: a section is
// committed once its log entry, which carries the whole section, is flushed.
// The document frame and the header state file are written after it without
// waiting for the disk; a crash or power loss may take either back, and the
// next open puts back from the log what the document lost (the fast open
// path trusts the header only when the log and every frame written to the
// document since its last flush check out). So a crash at any instant leaves
// the old or the new document once the next writer has opened it. The
// flushes that remain, and why:
// - the log entry of an append (fdatasync): the commit point;
// - the document, once more than kMaxUnflushedDocumentBytes were written to
//   it unflushed: bounds what every open must verify;
// - the document before a reset is logged: from the reset on the log no
//   longer gives back the sections before it;
// - a new or replaced document and a rebuilt log (temporary file flushed,
//   renamed, directory flushed): nothing could rebuild them, and a new
//   file's name must be on the disk before the commit relies on it;
// - copies kept aside and the repairs of recovery: rare, and they replace
//   what the log would otherwise have to give back again.
//
// Every file operation goes through the FileSystem the store is given.
// Failures are Errors whose messages name files by their paths; warnings
// (repairs the caller need not act on) name files by their role, and where
// the user needs a name (a copy kept aside) by a percent-encoded file name
// in which "E" is encoded too, so that a warning can never read as an error.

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

    // Whether path may name an IP document: not when its extension is one
    // that the state files (or their temporary files) of another document use.
    Result<void> CheckIpPathIsNoStateFile(const std::filesystem::path& ipPath);

    class IpDocumentStore
    {
    public:
        // How long to wait for another writer of the same document.
        static constexpr std::chrono::milliseconds kDefaultLockTimeout{30000};
        // How many bytes of each file the incremental check verifies on every
        // open (at least one frame): a full pass over a document of S bytes
        // takes at most S / kCheckBytesPerOpen + 1 opens.
        static constexpr std::uint64_t kCheckBytesPerOpen = 64 * 1024;
        // How many bytes of sections may have been written to the document
        // since it was last flushed: every open verifies them all, so this
        // bounds what an open reads. An append past it flushes the document.
        static constexpr std::uint64_t kMaxUnflushedDocumentBytes = 1024 * 1024;

        // Locks and opens the document at ipPath, creating it (and its state
        // files) when missing. ErrorKind::Busy when another writer keeps it
        // locked beyond lockTimeout; AlreadyExists, with nothing written, when
        // the state files at its sibling paths belong to another document.
        static Result<std::unique_ptr<IpDocumentStore>> Open(platform::FileSystem& files,
                                                             const std::filesystem::path& ipPath,
                                                             StoreWarnings& warnings,
                                                             std::chrono::milliseconds lockTimeout = kDefaultLockTimeout);

        // Opens the document as Open does when that writes nothing: the
        // document and its state files exist, are its own and check out as
        // they are, and no other writer holds the lock. Otherwise a null
        // store, with nothing written and no lock kept: Open creates,
        // repairs, cleans up or waits as it must.
        static Result<std::unique_ptr<IpDocumentStore>> OpenIfSound(platform::FileSystem& files,
                                                                    const std::filesystem::path& ipPath);

        // Appends section as the next one: its number and names are assigned here.
        Result<void> AppendSection(Section& section, const std::wstring& source, StoreWarnings& warnings);

        // Replaces the document by one without sections (same GUID) and
        // compacts the binary state file to what an empty document needs.
        Result<void> ResetToEmpty();

        std::uint32_t SectionCount() const { return state.sectionCount; }
        std::uint64_t DocumentSize() const { return state.ipSize; }

    private:
        struct Scan;
        struct LogScan;
        struct Placed;

        // Whether an open may write (create, repair, clean up) or must give
        // way instead.
        enum class Writing { Allowed, GiveWay };

        explicit IpDocumentStore(platform::FileSystem& files) : files(files) {}
        static Result<std::unique_ptr<IpDocumentStore>> OpenWith(platform::FileSystem& files,
                                                                 const std::filesystem::path& ipPath,
                                                                 StoreWarnings& warnings,
                                                                 std::chrono::milliseconds lockTimeout, Writing writing);
        // False when writing is GiveWay and the binary state file is missing.
        Result<bool> Lock(std::chrono::milliseconds timeout, Writing writing);
        // False when writing is GiveWay and opening would have to write.
        Result<bool> OpenChecked(const std::optional<HeaderState>& header, StoreWarnings& warnings, Writing writing);
        Result<bool> TryFastPath(const HeaderState& header);
        Result<void> Recover(StoreWarnings& warnings);
        Result<std::vector<Placed>> RewriteDocument(const Scan& document, const LogScan& log, bool keepAside,
                                                    StoreWarnings& warnings);
        Result<void> RebuildLog(const std::vector<Placed>& sections, const LogScan* old, bool padToOldSize);
        Result<void> AppendLogEntry(LogEntry entry);
        Result<void> WriteHeaderState();
        Result<void> CreateDocumentFile();
        std::wstring Describe(const std::filesystem::path& path) const;

        platform::FileSystem& files;
        std::filesystem::path ipPath, logPath, headerPath;
        std::unique_ptr<platform::OpenFile> ipFile, logFile;
        Guid guid{};
        std::int64_t createdUnixSeconds = 0;
        HeaderState state;
        std::uint16_t documentMajor = kFormatMajor;
        std::uint32_t lastSectionNumber = 0;
        bool directoryUnflushed = false; // it holds names created here that no flush of it has covered yet
        bool createdLog = false;
        bool reusedDocument = false; // an existing, valid document was opened
        bool stateIsForeign = false; // the state files belonged to a document that is gone
    };
}
