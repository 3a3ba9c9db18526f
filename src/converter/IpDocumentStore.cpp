#include "converter/IpDocumentStore.h"

#include "common/AsciiText.h"
#include "common/PercentEncoding.h"
#include "converter/Crc32.h"
#include "platform/PathText.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <set>
#include <optional>

namespace HtmlToIp::detail
{
    namespace fs = std::filesystem;

    namespace
    {
        std::int64_t NowUnixSeconds()
        {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        }

        // "<name><suffix><n>" beside path, with the first n that is free.
        template <typename Take>
        Result<fs::path> FirstFreeName(const fs::path& path, const wchar_t* suffix, const Take& take)
        {
            for (int n = 1; n < 1000; ++n)
            {
                fs::path aside = path;
                aside += suffix + std::to_wstring(n);
                Result<void> taken = take(aside);
                if (taken)
                    return aside;
                if (taken.error().kind != ErrorKind::AlreadyExists)
                    return std::move(taken).error();
            }
            return Error{ErrorKind::AlreadyExists, L"no free name to keep it under", {}};
        }

        // Moves path aside to "<name>.invalid-<n>".
        Result<fs::path> MoveAside(platform::FileSystem& files, const fs::path& path)
        {
            return FirstFreeName(path, L".invalid-", [&](const fs::path& aside) { return files.RenameNoReplace(path, aside); });
        }

        // Copies what file holds to "<name><suffix><n>" beside it, flushed,
        // before recovery cuts or rewrites it; piece by piece.
        Result<fs::path> KeepCopyAside(platform::FileSystem& files, const platform::OpenFile& file, const wchar_t* suffix)
        {
            const Result<std::uint64_t> size = file.Size();
            if (!size)
                return size.error();
            return FirstFreeName(file.Path(), suffix, [&](const fs::path& aside) -> Result<void> {
                auto copy = files.Open(aside, platform::OpenMode::CreateExclusive);
                if (!copy)
                    return std::move(copy).error();
                std::string piece;
                for (std::uint64_t at = 0; at < *size;)
                {
                    piece.assign(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, *size - at)), '\0');
                    const Result<std::size_t> got = file.ReadAt(at, piece);
                    if (!got)
                        return got.error();
                    if (*got == 0)
                        break;
                    piece.resize(*got);
                    if (Result<void> written = (*copy)->WriteAt(at, piece); !written)
                        return written;
                    at += *got;
                }
                if (Result<void> synced = (*copy)->Sync(); !synced)
                    return synced;
                return files.SyncDirectory(aside.parent_path());
            });
        }

        // Flushes a file written at temp and renames it over path, durably.
        Result<void> PutInPlace(platform::FileSystem& files, platform::OpenFile& written, const fs::path& temp,
                                const fs::path& path)
        {
            Result<void> done = written.Sync();
            if (done)
                done = files.Replace(temp, path);
            if (done)
                done = files.SyncDirectory(path.parent_path());
            return done;
        }

#ifdef _WIN32
        // Replaces the content of target by the first size bytes of source, durably.
        Result<void> CopyInto(const platform::OpenFile& source, std::uint64_t size, platform::OpenFile& target)
        {
            Result<void> done = target.Truncate(0);
            std::string buffer(std::size_t{1} << 16, '\0');
            for (std::uint64_t at = 0; done && at < size;)
            {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
                Result<std::size_t> read = source.ReadAt(at, std::span<char>(buffer.data(), want));
                if (!read)
                    return std::move(read).error();
                if (*read == 0)
                    return Error{ErrorKind::Io, L"The new binary state file ended early", {}};
                done = target.WriteAt(at, std::string_view(buffer.data(), *read));
                at += *read;
            }
            if (done)
                done = target.Sync();
            return done;
        }
#endif

        // Cuts a torn tail off file and flushes the cut.
        Result<void> CutTail(platform::OpenFile& file, std::uint64_t end)
        {
            Result<void> cut = file.Truncate(end);
            if (cut)
                cut = file.Sync();
            return cut;
        }

        // The header of a framed file: Foreign when it is empty or not one.
        Result<HeaderCheck> CheckFileHeader(const platform::OpenFile& file, FramedFileKind kind, FileHeader& header)
        {
            const Result<std::uint64_t> size = file.Size();
            if (!size)
                return size.error();
            if (*size == 0)
                return HeaderCheck::Foreign;
            const Result<std::string> head = ReadHead(file, kFileHeaderSize);
            if (!head)
                return head.error();
            return DecodeFileHeader(*head, kind, header);
        }

        std::wstring FileNameOf(const fs::path& path) { return platform::WideFromPath(path.filename()); }

        // Where the incremental check goes on after verifying up to budget
        // bytes of frames from cursor (wrapping to the first frame at the
        // end); nullopt when a frame there is damaged.
        Result<std::optional<std::uint64_t>> CheckSlice(const platform::OpenFile& file, std::uint64_t size,
                                                        std::uint64_t cursor, std::uint64_t budget)
        {
            if (cursor < kFileHeaderSize || cursor > size)
                return std::optional<std::uint64_t>();
            const std::uint64_t start = cursor;
            std::uint64_t checked = 0;
            bool wrapped = false;
            FrameChecker frames(file, size, budget);
            while (checked < budget && !(wrapped && cursor >= start))
            {
                if (cursor == size)
                {
                    if (wrapped)
                        break;
                    cursor = kFileHeaderSize;
                    wrapped = true;
                    continue;
                }
                const Result<std::optional<std::uint64_t>> frameEnd = frames.IntactFrameEnd(cursor);
                if (!frameEnd)
                    return frameEnd.error();
                if (!*frameEnd)
                    return std::optional<std::uint64_t>();
                checked += **frameEnd - cursor;
                cursor = **frameEnd;
            }
            return std::optional<std::uint64_t>(cursor);
        }

        // Whether intact frames run from offset from exactly to offset end.
        Result<bool> FramesRunFromTo(const platform::OpenFile& file, std::uint64_t from, std::uint64_t end)
        {
            if (from < kFileHeaderSize || from > end)
                return false;
            FrameChecker frames(file, end, end - from);
            while (from < end)
            {
                const Result<std::optional<std::uint64_t>> frameEnd = frames.IntactFrameEnd(from);
                if (!frameEnd)
                    return frameEnd.error();
                if (!*frameEnd)
                    return false;
                from = **frameEnd;
            }
            return true;
        }
    }

    // One intact frame of a scanned file.
    struct IpDocumentStore::Placed
    {
        std::uint64_t offset = 0, end = 0;
        std::uint16_t kind = 0;
        std::uint32_t crc = 0;
        std::uint32_t number = 0; // sections only
    };

    // A framed file read from the start, past damaged frames: its intact
    // frames in order (metadata only, never the payloads), the bytes skipped
    // as damaged, and what follows the last intact frame.
    struct IpDocumentStore::Scan
    {
        std::uint64_t size = 0;
        std::vector<Placed> frames;
        std::uint64_t damagedBytes = 0; // in damaged frames between intact ones
        std::uint64_t validEnd = kFileHeaderSize;
        bool tornTail = false;          // the bytes after validEnd are a write cut short
        std::uint64_t TailBytes() const { return size > validEnd ? size - validEnd : 0; }
        bool Damaged() const { return damagedBytes > 0 || (TailBytes() > 0 && !tornTail); }
    };

    // The log's scan, with the sections it can give back (since the last reset).
    struct IpDocumentStore::LogScan : Scan
    {
        struct Copy
        {
            std::uint64_t frameOffset = 0; // of the log entry's frame
            std::uint32_t sectionFrameCrc = 0;
            std::wstring source;
        };
        std::map<std::uint32_t, Copy> sections;
        std::uint16_t major = kFormatMajor;
        std::uint64_t entryCount = 0;
        std::optional<LogEntry> last; // without its payload
        bool usable = false;          // ours: a valid header with this document's GUID
    };

    namespace
    {
        // Whether the bytes of file from offset from to offset end are all zero.
        Result<bool> AllZeros(const platform::OpenFile& file, std::uint64_t from, std::uint64_t end)
        {
            std::string piece;
            while (from < end)
            {
                piece.assign(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 16, end - from)), '\0');
                const Result<std::size_t> got = file.ReadAt(from, piece);
                if (!got)
                    return got.error();
                if (*got == 0)
                    break;
                if (piece.find_first_not_of('\0') < *got)
                    return false;
                from += *got;
            }
            return true;
        }

        // Visits every intact frame of file from its first one, skipping
        // damaged stretches; visit gets each frame with its payload, one at a
        // time, and returns false for a frame it rejects (treated as damaged).
        template <typename Visit>
        Result<void> ScanFrames(const platform::OpenFile& file, std::uint64_t size, auto& scan, const Visit& visit)
        {
            scan.size = size;
            std::uint64_t pos = kFileHeaderSize;
            while (pos < size)
            {
                Result<std::optional<Frame>> frame = ReadFrameAt(file, pos, size);
                if (!frame)
                    return std::move(frame).error();
                std::uint64_t skipped = 0;
                if (!*frame)
                {
                    frame = FindFrameFrom(file, pos + 1, size);
                    if (!frame)
                        return std::move(frame).error();
                    if (!*frame)
                        break;
                    skipped = (*frame)->offset - pos;
                }
                if (!visit(**frame))
                {
                    // Intact bytes of a kind we cannot use: skipped like damage.
                    scan.damagedBytes += skipped + ((*frame)->end - (*frame)->offset);
                    pos = (*frame)->end;
                    continue;
                }
                scan.damagedBytes += skipped;
                pos = (*frame)->end;
                scan.validEnd = pos;
            }
            if (scan.validEnd < size)
            {
                // Damaged frames between the last intact one and the tail count as tail.
                // So are zeros to the end: the file's size reached the disk
                // before its data (a power loss); they hold nothing to keep.
                Result<bool> torn = IsIncompleteFrame(file, scan.validEnd, size);
                if (torn && !*torn)
                    torn = AllZeros(file, scan.validEnd, size);
                if (!torn)
                    return torn.error();
                scan.tornTail = *torn;
            }
            return Success();
        }
    }

    Result<void> CheckIpPathIsNoStateFile(const fs::path& ipPath)
    {
        const std::wstring extension = platform::WideFromPath(ipPath.extension());
        for (const fs::path& reserved : {BinaryStatePath(L"x"), HeaderStatePath(L"x"), platform::AtomicTempPathFor(L"x")})
            if (EqualsAsciiNoCase(extension, platform::WideFromPath(reserved.extension())))
                return Error{ErrorKind::InvalidArgument,
                             L"Could not use " + platform::WideFromPath(ipPath) +
                                 L" as an IP file: its extension is the one of a state file of another IP document (" +
                                 platform::WideFromPath(ipPath.stem()) + extension + L" beside " +
                                 platform::WideFromPath(ipPath.stem()) + L".ip, for instance)",
                             {}};
        return Success();
    }

    std::wstring IpDocumentStore::Describe(const fs::path& path) const { return platform::WideFromPath(path); }

    Result<std::unique_ptr<IpDocumentStore>> IpDocumentStore::Open(platform::FileSystem& files, const fs::path& ipPath,
                                                                   StoreWarnings& warnings,
                                                                   std::chrono::milliseconds lockTimeout)
    {
        return OpenWith(files, ipPath, warnings, lockTimeout, Writing::Allowed);
    }

    Result<std::unique_ptr<IpDocumentStore>> IpDocumentStore::OpenIfSound(platform::FileSystem& files,
                                                                          const fs::path& ipPath)
    {
        StoreWarnings none; // only what an open writes gives warnings
        return OpenWith(files, ipPath, none, std::chrono::milliseconds(0), Writing::GiveWay);
    }

    Result<std::unique_ptr<IpDocumentStore>> IpDocumentStore::OpenWith(platform::FileSystem& files,
                                                                       const fs::path& ipPath, StoreWarnings& warnings,
                                                                       std::chrono::milliseconds lockTimeout,
                                                                       Writing writing)
    {
        const bool giveWay = writing == Writing::GiveWay;
        using Opened = Result<std::unique_ptr<IpDocumentStore>>;
        const auto gaveWay = [] { return Opened(std::unique_ptr<IpDocumentStore>()); };
        if (Result<void> usable = CheckIpPathIsNoStateFile(ipPath); !usable)
            return std::move(usable).error();
        std::unique_ptr<IpDocumentStore> store(new IpDocumentStore(files));
        store->ipPath = ipPath;
        store->logPath = BinaryStatePath(ipPath);
        store->headerPath = HeaderStatePath(ipPath);
        const Result<bool> locked = store->Lock(lockTimeout, writing);
        if (!locked)
            return giveWay && locked.error().kind == ErrorKind::Busy ? gaveWay() : Opened(locked.error());
        if (!*locked)
            return gaveWay();

        // Leftovers of an atomic write that a crash interrupted; nobody else
        // writes them while we hold the lock, and one that cannot be removed
        // makes the next atomic write fail with a reason.
        for (const fs::path& path : {ipPath, store->headerPath, store->logPath})
        {
            const fs::path leftover = platform::AtomicTempPathFor(path);
            if (!giveWay)
                (void)files.Remove(leftover);
            else if (const auto found = files.IdentityOf(leftover); found || found.error().kind != ErrorKind::NotFound)
                return gaveWay();
        }

        // A header state file that cannot be read is rebuilt like a damaged one.
        std::optional<HeaderState> header;
        Result<std::string> headerBytes = platform::ReadWholeFile(files, store->headerPath);
        const bool headerExists = headerBytes || headerBytes.error().kind != ErrorKind::NotFound;
        if (headerBytes)
            header = DecodeHeaderState(*headerBytes);

        const Result<bool> opened = store->OpenChecked(header, warnings, writing);
        if (!opened)
        {
            // Refused before anything was written: an empty binary state file
            // that the lock created goes again.
            if (store->createdLog)
                (void)files.Remove(store->logPath);
            return opened.error();
        }
        if (!*opened)
            return gaveWay();
        if (store->reusedDocument && !header && !store->stateIsForeign)
            warnings.push_back(headerExists ? L"Warning: the header state file was damaged and is rebuilt"
                                            : L"Warning: the header state file was missing and is rebuilt");

        Result<bool> fast = header && !store->stateIsForeign ? store->TryFastPath(*header) : Result<bool>(false);
        if (!fast)
            return std::move(fast).error();
        if (!*fast && giveWay)
            return gaveWay();
        if (!*fast)
            if (Result<void> recovered = store->Recover(warnings); !recovered)
                return std::move(recovered).error();
        if (store->directoryUnflushed)
            if (Result<void> synced = files.SyncDirectory(ipPath.parent_path()); !synced)
                return InContext(std::move(synced).error(),
                                 L"Could not flush the directory of " + store->Describe(ipPath));
        return store;
    }

    Result<bool> IpDocumentStore::Lock(std::chrono::milliseconds timeout, Writing writing)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const Error timedOut{ErrorKind::Busy, L"Timed out waiting for another writer of " + Describe(ipPath), {}};
        for (;;)
        {
            const bool existed = static_cast<bool>(files.IdentityOf(logPath));
            auto opened = files.Open(logPath, writing == Writing::Allowed ? platform::OpenMode::ReadWriteCreate
                                                                          : platform::OpenMode::ReadWrite);
            if (!opened && writing == Writing::GiveWay)
                return false;
            if (!opened)
                return InContext(std::move(opened).error(),
                                 L"Could not create or open the binary state file " + Describe(logPath));
            logFile = std::move(*opened);
            createdLog = !existed;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (Result<void> locked = logFile->LockExclusive(std::max(left, std::chrono::milliseconds(0))); !locked)
            {
                if (locked.error().kind == ErrorKind::Busy)
                    return timedOut;
                return InContext(std::move(locked).error(), L"Could not lock " + Describe(logPath));
            }
            // The file may have been deleted or replaced while we waited: the
            // lock only counts on the file that the path names now.
            const Result<platform::FileIdentity> held = logFile->Identity();
            const Result<platform::FileIdentity> named = files.IdentityOf(logPath);
            if (held && named && *held == *named)
            {
                directoryUnflushed = directoryUnflushed || createdLog;
                return true;
            }
            logFile.reset();
            if (std::chrono::steady_clock::now() >= deadline)
                return timedOut;
        }
    }

    Result<void> IpDocumentStore::CreateDocumentFile()
    {
        FileHeader fileHeader;
        fileHeader.kind = FramedFileKind::IpDocument;
        fileHeader.documentGuid = guid;
        fileHeader.createdUnixSeconds = createdUnixSeconds = NowUnixSeconds();
        ipFile.reset();
        if (Result<void> written = platform::WriteFileAtomically(files, ipPath, EncodeFileHeader(fileHeader));
            !written)
            return InContext(std::move(written).error(), L"Could not write the IP file " + Describe(ipPath));
        directoryUnflushed = false; // the atomic write flushed it, with every name created before
        auto opened = files.Open(ipPath, platform::OpenMode::ReadWrite);
        if (!opened)
            return InContext(std::move(opened).error(), L"Could not open the IP file " + Describe(ipPath));
        ipFile = std::move(*opened);
        documentMajor = kFormatMajor;
        return Success();
    }

    // Reads the document's and the state files' identities, decides whose the
    // state files are, and only then writes: a refusal writes nothing.
    Result<bool> IpDocumentStore::OpenChecked(const std::optional<HeaderState>& header, StoreWarnings& warnings,
                                              Writing writing)
    {
        if (header && header->major > kFormatMajor)
            return Error{ErrorKind::Unsupported,
                         NewerVersionMessage(L"The header state file " + Describe(headerPath), header->major,
                                             header->minor),
                         {}};

        // The document.
        enum class DocumentIs { Missing, Empty, Foreign, Valid } document = DocumentIs::Missing;
        FileHeader documentHeader;
        auto opened = files.Open(ipPath, platform::OpenMode::ReadWrite);
        if (opened)
        {
            ipFile = std::move(*opened);
            const Result<HeaderCheck> check = CheckFileHeader(*ipFile, FramedFileKind::IpDocument, documentHeader);
            const Result<std::uint64_t> size = ipFile->Size();
            if (!check || !size)
                return InContext(!check ? check.error() : size.error(), L"Could not read the IP file " + Describe(ipPath));
            if (*check == HeaderCheck::NewerVersion)
                return Error{ErrorKind::Unsupported,
                             NewerVersionMessage(Describe(ipPath), documentHeader.major, documentHeader.minor), {}};
            document = *check == HeaderCheck::Valid ? DocumentIs::Valid : *size == 0 ? DocumentIs::Empty : DocumentIs::Foreign;
        }
        else if (opened.error().kind != ErrorKind::NotFound)
        {
            return InContext(std::move(opened).error(), L"Could not open the IP file " + Describe(ipPath));
        }

        // The state files: whose are they? The header state file says, else
        // the binary state file's header and its last entry.
        FileHeader logHeader;
        const Result<HeaderCheck> logCheck = CheckFileHeader(*logFile, FramedFileKind::StateLog, logHeader);
        if (!logCheck)
            return InContext(logCheck.error(), L"Could not read the binary state file " + Describe(logPath));
        if (*logCheck == HeaderCheck::NewerVersion)
            return Error{ErrorKind::Unsupported,
                         NewerVersionMessage(L"The binary state file " + Describe(logPath), logHeader.major,
                                             logHeader.minor),
                         {}};
        std::optional<Guid> stateGuid;
        std::wstring stateName;
        // The log is flushed before the header state file is written, which
        // is not flushed: after a power loss, a header of another document
        // than the log's is an older one, and the log speaks.
        const bool headerIsCurrent = header && (*logCheck != HeaderCheck::Valid ||
                                                header->documentGuid == logHeader.documentGuid);
        if (headerIsCurrent)
        {
            stateGuid = header->documentGuid;
            stateName = header->documentName;
        }
        else if (*logCheck == HeaderCheck::Valid)
        {
            stateGuid = logHeader.documentGuid;
            const Result<std::uint64_t> logSize = logFile->Size();
            if (logSize)
                if (const Result<std::optional<Frame>> last = ReadFrameEndingAt(*logFile, *logSize); last && *last)
                    if (const auto entry = DecodeLogEntry((*last)->payload))
                        stateName = entry->documentName;
        }

        const bool sameDocument = document == DocumentIs::Valid && stateGuid && *stateGuid == documentHeader.documentGuid;
        if (stateGuid && !sameDocument)
        {
            if (!stateName.empty() && stateName != FileNameOf(ipPath))
            {
                // Named for another document: refused while that one exists.
                const fs::path owner = ipPath.parent_path() / platform::PathFromWide(stateName);
                if (auto ownerFile = files.Open(owner, platform::OpenMode::ReadOnly))
                {
                    FileHeader ownerHeader;
                    const Result<HeaderCheck> ownerCheck =
                        CheckFileHeader(**ownerFile, FramedFileKind::IpDocument, ownerHeader);
                    if (ownerCheck && *ownerCheck == HeaderCheck::Valid && ownerHeader.documentGuid == *stateGuid)
                        return Error{ErrorKind::AlreadyExists,
                                     L"Could not write the IP file " + Describe(ipPath) + L": its state files " +
                                         Describe(logPath) + L" and " + Describe(headerPath) +
                                         L" belong to the IP document " + Describe(owner) +
                                         L"; give one of the two documents another name",
                                     {}};
                }
                stateIsForeign = true; // that document is gone: its state is kept aside, never restored here
            }
            else if (document == DocumentIs::Valid)
            {
                stateIsForeign = true; // another document now stands at this path
            }
        }

        // From here on, writing is allowed.
        if (writing == Writing::GiveWay && (document != DocumentIs::Valid || stateIsForeign))
            return false;
        if (document == DocumentIs::Valid)
        {
            guid = documentHeader.documentGuid;
            createdUnixSeconds = documentHeader.createdUnixSeconds;
            documentMajor = documentHeader.major;
            reusedDocument = true;
            return true;
        }
        if (document == DocumentIs::Foreign)
        {
            ipFile.reset();
            Result<fs::path> aside = MoveAside(files, ipPath);
            if (!aside)
                return InContext(std::move(aside).error(),
                                 Describe(ipPath) + L" is not an IP document and could not be moved aside");
            warnings.push_back(L"Warning: the IP file was not an IP document; it was kept under the name " +
                               WarningFileName(FileNameOf(*aside)) + L" and a new document was started");
        }
        // A new document keeps the identity that its own state files remember.
        guid = stateGuid && !stateIsForeign ? *stateGuid : NewGuid();
        if (Result<void> created = CreateDocumentFile(); !created)
            return std::move(created).error();
        return true;
    }

    Result<bool> IpDocumentStore::TryFastPath(const HeaderState& header)
    {
        const Result<std::uint64_t> ipSize = ipFile->Size();
        const Result<std::uint64_t> logSize = logFile->Size();
        if (!ipSize || !logSize || header.documentGuid != guid || header.ipSize != *ipSize ||
            header.logSize != *logSize || documentMajor != kFormatMajor || header.major != kFormatMajor)
            return false;
        FileHeader logHeader;
        const Result<HeaderCheck> logCheck = CheckFileHeader(*logFile, FramedFileKind::StateLog, logHeader);
        if (!logCheck || *logCheck != HeaderCheck::Valid || logHeader.documentGuid != guid ||
            logHeader.major != kFormatMajor)
            return false;
        // The last frame of each file, then a bounded slice of each from where
        // the incremental check stopped: the cost of opening does not grow
        // with the document, and every byte is verified every few opens. Any
        // doubt sends the caller to Recover, which reads everything.
        std::uint64_t lastFrameStart = *ipSize; // where the document's verified last frame begins
        if (header.sectionCount == 0)
        {
            if (*ipSize != kFileHeaderSize)
                return false;
            lastSectionNumber = 0;
        }
        else
        {
            const Result<std::optional<Frame>> last = ReadFrameEndingAt(*ipFile, *ipSize);
            if (!last || !*last || (*last)->crc != header.ipLastFrameCrc || (*last)->kind != kSectionFrameKind)
                return false;
            const auto number = PeekSectionNumber((*last)->payload);
            if (!number)
                return false;
            lastSectionNumber = *number;
            lastFrameStart = (*last)->offset;
        }
        if (header.logEntryCount == 0)
        {
            if (*logSize != kFileHeaderSize)
                return false;
        }
        else
        {
            const Result<std::optional<Frame>> last = ReadFrameEndingAt(*logFile, *logSize);
            if (!last || !*last || (*last)->crc != header.logLastFrameCrc)
                return false;
        }
        // Frames written since the document was last flushed may have been
        // lost or zeroed anywhere by a power loss, even where the last frame
        // survived: all of them must check out (the last one just did).
        const std::uint64_t unflushedEnd = header.ipFlushedTo <= lastFrameStart ? lastFrameStart : *ipSize;
        const Result<bool> unflushedIntact = FramesRunFromTo(*ipFile, header.ipFlushedTo, unflushedEnd);
        if (!unflushedIntact || !*unflushedIntact)
            return false;
        const Result<std::optional<std::uint64_t>> ipCursor =
            CheckSlice(*ipFile, *ipSize, header.ipCheckedTo, kCheckBytesPerOpen);
        const Result<std::optional<std::uint64_t>> logCursor =
            CheckSlice(*logFile, *logSize, header.logCheckedTo, kCheckBytesPerOpen);
        if (!ipCursor || !*ipCursor || !logCursor || !*logCursor)
            return false;
        state = header;
        state.ipCheckedTo = **ipCursor;
        state.logCheckedTo = **logCursor;
        state.documentName = FileNameOf(ipPath);
        return true;
    }

    Result<void> IpDocumentStore::Recover(StoreWarnings& warnings)
    {
        const auto unreadable = [&](Error error, const fs::path& path) {
            return InContext(std::move(error), L"Could not read " + Describe(path));
        };

        // 1. Both files from the start, past damage, one frame in memory at a
        //    time. Nothing is written until both are read.
        Scan document;
        const Result<std::uint64_t> ipSize = ipFile->Size();
        if (!ipSize)
            return unreadable(ipSize.error(), ipPath);
        if (Result<void> scanned = ScanFrames(*ipFile, *ipSize, document,
                                              [&](const Frame& frame) {
                                                  Placed placed{frame.offset, frame.end, frame.kind, frame.crc, 0};
                                                  if (frame.kind == kSectionFrameKind)
                                                  {
                                                      const auto number = PeekSectionNumber(frame.payload);
                                                      if (!number)
                                                          return false;
                                                      placed.number = *number;
                                                  }
                                                  document.frames.push_back(placed);
                                                  return true;
                                              });
            !scanned)
            return unreadable(std::move(scanned).error(), ipPath);

        LogScan log;
        const Result<std::uint64_t> logSize = logFile->Size();
        if (!logSize)
            return unreadable(logSize.error(), logPath);
        log.size = *logSize;
        FileHeader logHeader;
        const Result<HeaderCheck> logCheck = CheckFileHeader(*logFile, FramedFileKind::StateLog, logHeader);
        if (!logCheck)
            return unreadable(logCheck.error(), logPath);
        log.usable = *logCheck == HeaderCheck::Valid && logHeader.documentGuid == guid && !stateIsForeign;
        if (log.usable)
        {
            log.major = logHeader.major;
            Result<void> scanned = ScanFrames(*logFile, *logSize, log, [&](const Frame& frame) {
                if (frame.kind == kLogPaddingFrameKind)
                {
                    log.frames.push_back({frame.offset, frame.end, frame.kind, frame.crc, 0});
                    return true;
                }
                auto entry = frame.kind == kLogFrameKind ? DecodeLogEntry(frame.payload) : std::nullopt;
                if (!entry)
                    return false;
                if (entry->operation == LogOperation::Reset)
                    log.sections.clear();
                else if (entry->operation == LogOperation::Convert)
                    log.sections[entry->sectionNumber] = {frame.offset, entry->sectionFrameCrc, entry->source};
                entry->sectionPayload.clear();
                log.last = std::move(*entry);
                log.frames.push_back({frame.offset, frame.end, frame.kind, frame.crc, 0});
                ++log.entryCount;
                return true;
            });
            if (!scanned)
                return unreadable(std::move(scanned).error(), logPath);
        }

        // 2. The document: sections the log holds that the document lacks go
        //    back in; damage or a gap means a rewrite, with the damaged
        //    original kept aside first. A torn tail (a write that never
        //    committed) is cut.
        std::uint32_t documentLast = 0;
        std::set<std::uint32_t> present;
        for (const Placed& frame : document.frames)
            if (frame.kind == kSectionFrameKind)
            {
                present.insert(frame.number);
                documentLast = std::max(documentLast, frame.number);
            }
        bool gapInside = false;
        for (const auto& [number, copy] : log.sections)
            gapInside = gapInside || (!present.contains(number) && number < documentLast);
        std::vector<Placed> sections;
        const bool upgrade = documentMajor != kFormatMajor;
        bool documentFlushed = false; // by a repair below: all of it is on the device then
        if (document.Damaged() || gapInside || upgrade)
        {
            documentFlushed = true;
            Result<std::vector<Placed>> rewritten =
                RewriteDocument(document, log, document.Damaged() || gapInside, warnings);
            if (!rewritten)
                return std::move(rewritten).error();
            sections = std::move(*rewritten);
        }
        else
        {
            std::uint64_t end = document.validEnd;
            if (document.TailBytes() > 0)
            {
                if (Result<void> cut = CutTail(*ipFile, end); !cut)
                    return InContext(std::move(cut).error(), L"Could not repair " + Describe(ipPath));
                documentFlushed = true;
                warnings.push_back(L"Warning: " + std::to_wstring(document.TailBytes()) +
                                   L" bytes of an incomplete write at the end of the IP file were discarded");
            }
            for (const Placed& frame : document.frames)
                if (frame.kind == kSectionFrameKind)
                    sections.push_back(frame);
            std::uint32_t restored = 0;
            for (const auto& [number, copy] : log.sections)
            {
                if (present.contains(number))
                    continue;
                const Result<std::optional<Frame>> logFrame = ReadFrameAt(*logFile, copy.frameOffset, log.size);
                if (!logFrame)
                    return unreadable(logFrame.error(), logPath);
                auto entry = *logFrame ? DecodeLogEntry((*logFrame)->payload) : std::nullopt;
                auto decoded = entry ? DecodeSection(entry->sectionPayload, log.major) : std::nullopt;
                if (!decoded)
                    continue;
                const std::string frame = EncodeFrame(kSectionFrameKind, log.major == kFormatMajor
                                                                             ? entry->sectionPayload
                                                                             : EncodeSection(*decoded));
                if (!ipFile->WriteAt(end, frame))
                    break; // what could not be written back stays in the log for the next attempt
                const std::uint32_t crc = Crc32(std::string_view(frame).substr(0, frame.size() - 8));
                sections.push_back({end, end + frame.size(), kSectionFrameKind, crc, number});
                end += frame.size();
                ++restored;
            }
            if (restored > 0)
            {
                if (Result<void> synced = ipFile->Sync(); !synced)
                    return InContext(std::move(synced).error(), L"Could not write " + Describe(ipPath));
                documentFlushed = true;
                warnings.push_back(L"Warning: " + std::to_wstring(restored) +
                                   L" lost sections of the IP file were restored from the binary state file");
            }
            document.validEnd = end;
        }
        const Result<std::uint64_t> finalSize = ipFile->Size();
        if (!finalSize)
            return unreadable(finalSize.error(), ipPath);

        state = HeaderState{};
        state.documentGuid = guid;
        state.documentName = FileNameOf(ipPath);
        state.ipSize = *finalSize;
        // Frames read back intact may still lie only in the system's cache.
        state.ipFlushedTo = documentFlushed ? *finalSize : kFileHeaderSize;
        state.sectionCount = static_cast<std::uint32_t>(sections.size());
        lastSectionNumber = 0;
        for (const Placed& s : sections)
            lastSectionNumber = std::max(lastSectionNumber, s.number);
        // The last frame of the document, whatever its kind, is what the fast path checks.
        if (*finalSize > kFileHeaderSize)
            if (const Result<std::optional<Frame>> last = ReadFrameEndingAt(*ipFile, *finalSize); last && *last)
                state.ipLastFrameCrc = (*last)->crc;

        // 3. The log: rebuilt from the document when it is not ours, damaged,
        //    of an older version, or lacks a section the document has (the
        //    other direction of restoring); a damaged or foreign original is
        //    kept aside first. Otherwise a torn tail is cut and an entry
        //    records the document as it now is.
        bool logCoversDocument = true;
        for (const Placed& s : sections)
        {
            const auto copy = log.sections.find(s.number);
            logCoversDocument = logCoversDocument && copy != log.sections.end() && copy->second.sectionFrameCrc == s.crc;
        }
        const bool logHasContent = log.size > 0;
        if (!log.usable || log.Damaged() || log.major != kFormatMajor || !logCoversDocument)
        {
            if (logHasContent && (!log.usable || log.Damaged()))
            {
                Result<fs::path> kept = KeepCopyAside(files, *logFile, log.usable ? L".damaged-" : L".orphaned-");
                if (!kept)
                    return InContext(std::move(kept).error(),
                                     L"Could not keep a copy of the binary state file " + Describe(logPath));
                warnings.push_back(log.usable
                                       ? L"Warning: the binary state file was damaged; it was kept as " +
                                             WarningFileName(FileNameOf(*kept)) + L" and rebuilt from the IP file"
                                       : L"Warning: the state files belonged to another IP document; its binary "
                                         L"state file was kept as " +
                                             WarningFileName(FileNameOf(*kept)) + L" and new state files were started");
            }
            else if (!logHasContent && !sections.empty())
            {
                warnings.push_back(L"Warning: the binary state file was missing and was rebuilt from the IP file");
            }
            else if (log.usable && log.TailBytes() > 0)
            {
                warnings.push_back(L"Warning: an incomplete tail of the binary state file was discarded and the "
                                   L"file was rebuilt from the IP file");
            }
            return RebuildLog(sections, log.usable ? &log : nullptr, true);
        }
        state.logSize = log.validEnd;
        state.logEntryCount = log.entryCount;
        if (!log.frames.empty())
            state.logLastFrameCrc = log.frames.back().crc;
        if (log.TailBytes() > 0)
        {
            if (Result<void> cut = CutTail(*logFile, log.validEnd); !cut)
                return InContext(std::move(cut).error(), L"Could not repair " + Describe(logPath));
            warnings.push_back(L"Warning: an incomplete tail of the binary state file was discarded");
        }
        if (!log.last || log.last->ipSizeAfter != state.ipSize || log.last->sectionNumber != lastSectionNumber)
        {
            LogEntry entry;
            entry.operation = LogOperation::Recovered;
            entry.sectionNumber = lastSectionNumber;
            entry.ipSizeBefore = log.last ? log.last->ipSizeAfter : kFileHeaderSize;
            entry.ipSizeAfter = state.ipSize;
            entry.sectionFrameCrc = state.ipLastFrameCrc;
            if (Result<void> appended = AppendLogEntry(std::move(entry)); !appended)
                return appended;
        }
        return Success();
    }

    // Writes the document anew beside it (every intact frame in order, the
    // sections the log can give back in their places, all in the current
    // format) and replaces it atomically; keepAside keeps the original first.
    Result<std::vector<IpDocumentStore::Placed>> IpDocumentStore::RewriteDocument(const Scan& document,
                                                                                 const LogScan& log, bool keepAside,
                                                                                 StoreWarnings& warnings)
    {
        std::wstring keptAs;
        if (keepAside)
        {
            Result<fs::path> kept = KeepCopyAside(files, *ipFile, L".damaged-");
            if (!kept)
                return InContext(std::move(kept).error(), L"Could not keep a copy of the damaged IP file " +
                                                              Describe(ipPath) + L" before repairing it");
            keptAs = WarningFileName(FileNameOf(*kept));
        }
        const fs::path temp = platform::AtomicTempPathFor(ipPath);
        (void)files.Remove(temp);
        auto created = files.Open(temp, platform::OpenMode::CreateExclusive);
        if (!created)
            return InContext(std::move(created).error(), L"Could not write the IP file " + Describe(temp));
        platform::OpenFile& out = **created;
        FileHeader header;
        header.documentGuid = guid;
        header.createdUnixSeconds = createdUnixSeconds;
        std::uint64_t end = 0;
        std::vector<Placed> sections;
        std::uint32_t restored = 0;
        const auto put = [&](std::uint16_t kind, std::string_view payload, std::uint32_t number) -> Result<void> {
            const std::string frame = EncodeFrame(kind, payload);
            if (Result<void> written = out.WriteAt(end, frame); !written)
                return written;
            if (kind == kSectionFrameKind)
                sections.push_back({end, end + frame.size(), kind, Crc32(std::string_view(frame).substr(0, frame.size() - 8)),
                                    number});
            end += frame.size();
            return Success();
        };
        const auto inCurrentFormat = [&](std::string payload, std::uint16_t major) -> std::optional<std::string> {
            if (major == kFormatMajor)
                return payload;
            const auto decoded = DecodeSection(payload, major);
            return decoded ? std::optional<std::string>(EncodeSection(*decoded)) : std::nullopt;
        };
        std::set<std::uint32_t> present;
        for (const Placed& frame : document.frames)
            if (frame.kind == kSectionFrameKind)
                present.insert(frame.number);
        auto nextFromLog = log.sections.begin();
        // Sections from the log with numbers below limit that the document lacks.
        const auto restoreBelow = [&](std::uint64_t limit) -> Result<void> {
            for (; nextFromLog != log.sections.end() && nextFromLog->first < limit; ++nextFromLog)
            {
                if (present.contains(nextFromLog->first))
                    continue;
                Result<std::optional<Frame>> logFrame = ReadFrameAt(*logFile, nextFromLog->second.frameOffset, log.size);
                if (!logFrame)
                    return std::move(logFrame).error();
                auto entry = *logFrame ? DecodeLogEntry((*logFrame)->payload) : std::nullopt;
                auto payload = entry ? inCurrentFormat(std::move(entry->sectionPayload), log.major) : std::nullopt;
                if (!payload)
                    continue;
                if (Result<void> written = put(kSectionFrameKind, *payload, nextFromLog->first); !written)
                    return written;
                ++restored;
            }
            return Success();
        };

        Result<void> written = out.WriteAt(0, EncodeFileHeader(header));
        end = kFileHeaderSize;
        for (const Placed& placed : document.frames)
        {
            if (!written)
                break;
            if (placed.kind == kSectionFrameKind)
                written = restoreBelow(placed.number);
            Result<std::optional<Frame>> frame = written ? ReadFrameAt(*ipFile, placed.offset, document.size)
                                                         : Result<std::optional<Frame>>(std::optional<Frame>());
            if (!frame)
                written = std::move(frame).error();
            if (!written || !*frame)
                continue;
            if (placed.kind != kSectionFrameKind)
            {
                written = put(placed.kind, (*frame)->payload, 0);
                continue;
            }
            auto payload = inCurrentFormat(std::move((*frame)->payload), documentMajor);
            written = payload ? put(kSectionFrameKind, *payload, placed.number) : Success();
        }
        if (written)
            written = restoreBelow(std::numeric_limits<std::uint64_t>::max());
        // Windows cannot rename over a file that is open: close the old
        // document first (it is reopened below; the lock is on the log).
        ipFile.reset();
        if (written)
            written = PutInPlace(files, out, temp, ipPath);
        created->reset();
        if (!written)
            return InContext(std::move(written).error(), L"Could not write the repaired IP file " + Describe(ipPath));
        auto reopened = files.Open(ipPath, platform::OpenMode::ReadWrite);
        if (!reopened)
            return InContext(std::move(reopened).error(), L"Could not open the IP file " + Describe(ipPath));
        ipFile = std::move(*reopened);
        const bool upgraded = documentMajor != kFormatMajor;
        documentMajor = kFormatMajor;

        if (keepAside)
            warnings.push_back(L"Warning: the IP file was damaged (" + std::to_wstring(document.damagedBytes +
                                                                                       document.TailBytes()) +
                               L" bytes could not be read); it was kept as " + keptAs + L", every intact section was kept" +
                               (restored > 0 ? L" and " + std::to_wstring(restored) +
                                                   L" sections were restored from the binary state file"
                                             : std::wstring()));
        else if (upgraded)
            warnings.push_back(L"Warning: the IP file was converted to version " +
                               VersionText(kFormatMajor, kFormatMinor) + L" of the IP format");
        else if (restored > 0)
            warnings.push_back(L"Warning: " + std::to_wstring(restored) +
                               L" lost sections of the IP file were restored from the binary state file");
        return sections;
    }

    // Writes the binary state file anew beside it: one convert entry per
    // section of the document (its payload copied from the document, its
    // source from the old log where known), locked before it replaces the
    // old one so that no other writer slips in between. With padToOldSize it
    // is made no smaller than the file it replaces.
    Result<void> IpDocumentStore::RebuildLog(const std::vector<Placed>& sections, const LogScan* old, bool padToOldSize)
    {
        const fs::path temp = platform::AtomicTempPathFor(logPath);
        (void)files.Remove(temp);
        auto created = files.Open(temp, platform::OpenMode::CreateExclusive);
        if (!created)
            return InContext(std::move(created).error(), L"Could not write the binary state file " + Describe(temp));
        std::unique_ptr<platform::OpenFile> out = std::move(*created);
        const Error lockLost{ErrorKind::Busy, L"Could not lock the new binary state file " + Describe(temp), {}};
        if (Result<void> locked = out->LockExclusive(std::chrono::milliseconds(0)); !locked)
            return lockLost;
        const Result<std::uint64_t> oldSize = logFile->Size();
        if (!oldSize)
            return InContext(oldSize.error(), L"Could not read " + Describe(logPath));

        FileHeader header;
        header.kind = FramedFileKind::StateLog;
        header.documentGuid = guid;
        header.createdUnixSeconds = NowUnixSeconds();
        Result<void> written = out->WriteAt(0, EncodeFileHeader(header));
        state.logSize = kFileHeaderSize;
        state.logEntryCount = 0;
        state.logLastFrameCrc = 0;
        state.logCheckedTo = kFileHeaderSize;
        // Every entry's size is known from its section's frame, so the padding
        // can make the new file exactly as large as the old one.
        const std::wstring name = FileNameOf(ipPath);
        const auto sourceOf = [&](std::uint32_t number) -> std::wstring {
            if (!old)
                return {};
            const auto known = old->sections.find(number);
            return known == old->sections.end() ? std::wstring() : known->second.source;
        };
        std::uint64_t entriesSize = 0;
        for (const Placed& s : sections)
            entriesSize += kFrameOverhead + EncodeLogEntry(LogEntry{.source = sourceOf(s.number), .sectionPayload = {}, .documentName = name}).size() +
                           (s.end - s.offset - kFrameOverhead);
        // The padding comes first, so that the last frame is an entry.
        if (written && padToOldSize && *oldSize > kFileHeaderSize + entriesSize)
        {
            const std::uint64_t room = std::max<std::uint64_t>(*oldSize - kFileHeaderSize - entriesSize, kFrameOverhead);
            const std::string padding =
                EncodeFrame(kLogPaddingFrameKind, std::string(static_cast<std::size_t>(room - kFrameOverhead), '\0'));
            written = out->WriteAt(state.logSize, padding);
            state.logSize += padding.size();
            state.logLastFrameCrc = Crc32(std::string_view(padding).substr(0, padding.size() - 8));
        }
        for (const Placed& s : sections)
        {
            if (!written)
                break;
            Result<std::optional<Frame>> frame = ReadFrameAt(*ipFile, s.offset, s.end);
            if (!frame)
            {
                written = std::move(frame).error();
                break;
            }
            if (!*frame)
                continue;
            LogEntry entry;
            entry.sequence = state.logEntryCount + 1;
            entry.operation = LogOperation::Convert;
            entry.unixSeconds = NowUnixSeconds();
            entry.sectionNumber = s.number;
            entry.ipSizeBefore = s.offset;
            entry.ipSizeAfter = s.end;
            entry.sectionFrameCrc = s.crc;
            entry.source = sourceOf(s.number);
            entry.sectionPayload = std::move((*frame)->payload);
            entry.documentName = name;
            const std::string bytes = EncodeFrame(kLogFrameKind, EncodeLogEntry(entry));
            written = out->WriteAt(state.logSize, bytes);
            state.logSize += bytes.size();
            ++state.logEntryCount;
            state.logLastFrameCrc = Crc32(std::string_view(bytes).substr(0, bytes.size() - 8));
        }
#ifdef _WIN32
        // Windows cannot rename over the open log, and closing it would give
        // up the lock: the new log is copied into the old one in place. Its
        // content comes from the document, so a crash half way leaves a log
        // that the next writer rebuilds the same way.
        if (written)
            written = out->Sync();
        if (written)
            written = CopyInto(*out, state.logSize, *logFile);
        out.reset();
        (void)files.Remove(temp);
        if (!written)
            return InContext(std::move(written).error(), L"Could not write the binary state file " + Describe(logPath));
#else
        if (written)
            written = PutInPlace(files, *out, temp, logPath);
        if (!written)
            return InContext(std::move(written).error(), L"Could not write the binary state file " + Describe(logPath));
        directoryUnflushed = false; // PutInPlace flushed it
        logFile = std::move(out);
#endif
        return Success();
    }

    Result<void> IpDocumentStore::AppendLogEntry(LogEntry entry)
    {
        entry.sequence = state.logEntryCount + 1;
        entry.unixSeconds = NowUnixSeconds();
        entry.documentName = FileNameOf(ipPath);
        const std::string frame = EncodeFrame(kLogFrameKind, EncodeLogEntry(entry));
        Result<void> written = logFile->WriteAt(state.logSize, frame);
        if (written)
            written = logFile->DataSync();
        if (!written)
        {
            (void)logFile->Truncate(state.logSize); // a partial frame would be cut on the next open anyway
            return InContext(std::move(written).error(),
                             L"Could not write the binary state file " + Describe(logPath));
        }
        state.logSize += frame.size();
        ++state.logEntryCount;
        state.logLastFrameCrc = Crc32(std::string_view(frame).substr(0, frame.size() - 8));
        return Success();
    }

    Result<void> IpDocumentStore::WriteHeaderState()
    {
        state.documentName = FileNameOf(ipPath);
        // Not flushed: a header that a power loss takes back to an older one
        // no longer matches the log's size, and a damaged one fails its
        // checksum; either way the next writer recovers and writes it anew.
        if (Result<void> written = platform::ReplaceFileUnflushed(files, headerPath, EncodeHeaderState(state));
            !written)
            return InContext(std::move(written).error(),
                             L"Could not write the header state file " + Describe(headerPath));
        return Success();
    }

    Result<void> IpDocumentStore::AppendSection(Section& section, const std::wstring& source, StoreWarnings& warnings)
    {
        const std::uint32_t number = lastSectionNumber + 1;
        section.number = number;
        section.start.name = SectionName(number);
        section.end.name = section.start.name;
        std::string payload = EncodeSection(section);
        const std::string frame = EncodeFrame(kSectionFrameKind, payload);
        const std::uint64_t ipSizeBefore = state.ipSize;
        const HeaderState before = state;

        // The commit point: the log entry, which carries the whole section,
        // flushed. Should the document lose the frame below (a power loss
        // before the system writes it out), the next writer puts it back
        // from the log.
        LogEntry entry;
        entry.operation = LogOperation::Convert;
        entry.sectionNumber = number;
        entry.ipSizeBefore = ipSizeBefore;
        entry.ipSizeAfter = ipSizeBefore + frame.size();
        entry.sectionFrameCrc = Crc32(std::string_view(frame).substr(0, frame.size() - 8));
        entry.source = source;
        entry.sectionPayload = std::move(payload);
        const std::uint32_t frameCrc = entry.sectionFrameCrc;
        if (Result<void> logged = AppendLogEntry(std::move(entry)); !logged)
            return logged;

        Result<void> written = ipFile->WriteAt(ipSizeBefore, frame);
        // The open verifies every frame written since the document was last
        // flushed; flushing it now and then keeps that bounded.
        const bool flush = ipSizeBefore + frame.size() - state.ipFlushedTo > kMaxUnflushedDocumentBytes;
        if (written && flush)
            written = ipFile->DataSync();
        if (!written)
        {
            // Leave no partial frame behind, and take the commit back: an
            // error must mean that the section is not in the document.
            (void)ipFile->Truncate(ipSizeBefore);
            Result<void> undone = logFile->Truncate(before.logSize);
            if (undone)
                undone = logFile->DataSync();
            Error error = InContext(std::move(written).error(), L"Could not write the IP file " + Describe(ipPath));
            if (undone)
            {
                state = before;
                return error;
            }
            // The section stays committed in the log, and the next open
            // writes it into the document.
            lastSectionNumber = number;
            warnings.push_back(L"Warning: the section is kept in the binary state file but could not be written to "
                               L"the IP file yet; it is written there on the next conversion");
            return Success();
        }
        state.ipSize = ipSizeBefore + frame.size();
        state.ipLastFrameCrc = frameCrc;
        if (flush)
            state.ipFlushedTo = state.ipSize;
        ++state.sectionCount;
        lastSectionNumber = number;
        if (!WriteHeaderState())
            warnings.push_back(L"Warning: the section was written, but the header state file could not be "
                               L"updated; it is repaired on the next conversion");
        return Success();
    }

    Result<void> IpDocumentStore::ResetToEmpty()
    {
        // The intent goes to the log first: should a crash come before the
        // document is replaced, the old document stays and the log learns so
        // on the next open. From the reset on, the log no longer gives back
        // the sections before it, so the old document must hold them all on
        // the device first.
        if (state.ipFlushedTo < state.ipSize)
            if (Result<void> flushed = ipFile->DataSync(); !flushed)
                return InContext(std::move(flushed).error(), L"Could not write the IP file " + Describe(ipPath));
        LogEntry entry;
        entry.operation = LogOperation::Reset;
        entry.ipSizeBefore = state.ipSize;
        entry.ipSizeAfter = kFileHeaderSize;
        if (Result<void> logged = AppendLogEntry(std::move(entry)); !logged)
            return logged;
        if (Result<void> created = CreateDocumentFile(); !created)
            return created;
        state.ipSize = kFileHeaderSize;
        state.sectionCount = 0;
        state.ipLastFrameCrc = 0;
        state.ipCheckedTo = kFileHeaderSize;
        state.ipFlushedTo = kFileHeaderSize; // the new document was written flushed
        lastSectionNumber = 0;
        // Nothing before the reset can be needed again: the log starts over
        // (a crash before this leaves the old log, whose last entry is the reset).
        if (Result<void> compacted = RebuildLog({}, nullptr, false); !compacted)
            return compacted;
        return WriteHeaderState();
    }
}
