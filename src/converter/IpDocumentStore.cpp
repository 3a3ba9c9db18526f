#include "converter/IpDocumentStore.h"

#include "converter/Crc32.h"
#include "platform/PathText.h"

#include <chrono>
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

        // Moves path aside to "<name>.invalid-<n>" with the first n that is free.
        Result<fs::path> MoveAside(platform::FileSystem& files, const fs::path& path)
        {
            for (int n = 1; n < 1000; ++n)
            {
                fs::path aside = path;
                aside += L".invalid-" + std::to_wstring(n);
                Result<void> moved = files.RenameNoReplace(path, aside);
                if (moved)
                    return aside;
                if (moved.error().kind != ErrorKind::AlreadyExists)
                    return std::move(moved).error();
            }
            return Error{ErrorKind::AlreadyExists, L"no free name to move it to", {}};
        }

        // Cuts a torn or damaged tail off file and flushes the cut.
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
    }

    std::wstring IpDocumentStore::Describe(const fs::path& path) const { return platform::WideFromPath(path); }

    Result<std::unique_ptr<IpDocumentStore>> IpDocumentStore::Open(platform::FileSystem& files, const fs::path& ipPath,
                                                                   StoreWarnings& warnings,
                                                                   std::chrono::milliseconds lockTimeout)
    {
        std::unique_ptr<IpDocumentStore> store(new IpDocumentStore(files));
        store->ipPath = ipPath;
        store->logPath = BinaryStatePath(ipPath);
        store->headerPath = HeaderStatePath(ipPath);
        if (Result<void> locked = store->Lock(lockTimeout); !locked)
            return std::move(locked).error();

        // Leftovers of an atomic write that a crash interrupted; nobody else
        // writes them while we hold the lock, and one that cannot be removed
        // makes the next atomic write fail with a reason.
        (void)files.Remove(platform::AtomicTempPathFor(ipPath));
        (void)files.Remove(platform::AtomicTempPathFor(store->headerPath));

        // A header state file that cannot be read is rebuilt like a damaged one.
        std::optional<HeaderState> header;
        Result<std::string> headerBytes = platform::ReadWholeFile(files, store->headerPath);
        const bool headerExists = headerBytes || headerBytes.error().kind != ErrorKind::NotFound;
        if (headerBytes)
            header = DecodeHeaderState(*headerBytes);

        if (Result<void> opened = store->OpenDocument(header, warnings); !opened)
            return std::move(opened).error();
        if (store->reusedDocument && !header)
            warnings.push_back(headerExists ? L"Warning: the header state file was damaged and is rebuilt"
                                            : L"Warning: the header state file was missing and is rebuilt");

        Result<bool> fast = header ? store->TryFastPath(*header) : Result<bool>(false);
        if (!fast)
            return std::move(fast).error();
        if (!*fast)
            if (Result<void> recovered = store->Recover(warnings); !recovered)
                return std::move(recovered).error();
        if (store->createdFiles)
            if (Result<void> synced = files.SyncDirectory(ipPath.parent_path()); !synced)
                return InContext(std::move(synced).error(),
                                 L"Could not flush the directory of " + store->Describe(ipPath));
        return store;
    }

    Result<void> IpDocumentStore::Lock(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const Error timedOut{ErrorKind::Busy, L"Timed out waiting for another writer of " + Describe(ipPath), {}};
        for (;;)
        {
            const bool existed = static_cast<bool>(files.IdentityOf(logPath));
            auto opened = files.Open(logPath, platform::OpenMode::ReadWriteCreate);
            if (!opened)
                return InContext(std::move(opened).error(),
                                 L"Could not create or open the binary state file " + Describe(logPath));
            logFile = std::move(*opened);
            createdFiles = createdFiles || !existed;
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
                return Success();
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
        fileHeader.createdUnixSeconds = NowUnixSeconds();
        ipFile.reset();
        if (Result<void> written = platform::WriteFileAtomically(files, ipPath, EncodeFileHeader(fileHeader));
            !written)
            return InContext(std::move(written).error(), L"Could not write the IP file " + Describe(ipPath));
        auto opened = files.Open(ipPath, platform::OpenMode::ReadWrite);
        if (!opened)
            return InContext(std::move(opened).error(), L"Could not open the IP file " + Describe(ipPath));
        ipFile = std::move(*opened);
        return Success();
    }

    Result<void> IpDocumentStore::OpenDocument(const std::optional<HeaderState>& header, StoreWarnings& warnings)
    {
        auto opened = files.Open(ipPath, platform::OpenMode::ReadWrite);
        if (opened)
        {
            ipFile = std::move(*opened);
            FileHeader fileHeader;
            const Result<HeaderCheck> check = CheckFileHeader(*ipFile, FramedFileKind::IpDocument, fileHeader);
            if (!check)
                return InContext(check.error(), L"Could not read the IP file " + Describe(ipPath));
            if (*check == HeaderCheck::Valid)
            {
                guid = fileHeader.documentGuid;
                reusedDocument = true;
                return Success();
            }
            if (*check == HeaderCheck::NewerVersion)
                return Error{ErrorKind::Unsupported,
                             Describe(ipPath) + L" was written by a newer version (" +
                                 std::to_wstring(fileHeader.major) + L"." + std::to_wstring(fileHeader.minor) +
                                 L") of the IP format and is left unchanged",
                             {}};
            const Result<std::uint64_t> size = ipFile->Size();
            if (!size)
                return InContext(size.error(), L"Could not read the IP file " + Describe(ipPath));
            ipFile.reset();
            if (*size > 0)
            {
                Result<fs::path> aside = MoveAside(files, ipPath);
                if (!aside)
                    return InContext(std::move(aside).error(),
                                     Describe(ipPath) + L" is not an IP document and could not be moved aside");
                // Named so the user finds the data: the one warning that names a file.
                warnings.push_back(L"Warning: the IP file was not an IP document; it was kept under the name " +
                                   platform::WideFromPath(aside->filename()) + L" and a new document was started");
            }
        }
        else if (opened.error().kind != ErrorKind::NotFound)
        {
            return InContext(std::move(opened).error(), L"Could not open the IP file " + Describe(ipPath));
        }
        // A new document keeps the identity that the state files remember.
        FileHeader logHeader;
        if (header)
            guid = header->documentGuid;
        else if (const Result<HeaderCheck> logCheck = CheckFileHeader(*logFile, FramedFileKind::StateLog, logHeader);
                 logCheck && *logCheck == HeaderCheck::Valid)
            guid = logHeader.documentGuid;
        else
            guid = NewGuid();
        createdFiles = true;
        return CreateDocumentFile();
    }

    Result<bool> IpDocumentStore::TryFastPath(const HeaderState& header)
    {
        const Result<std::uint64_t> ipSize = ipFile->Size();
        const Result<std::uint64_t> logSize = logFile->Size();
        if (!ipSize || !logSize || header.documentGuid != guid || header.ipSize != *ipSize ||
            header.logSize != *logSize)
            return false;
        FileHeader logHeader;
        const Result<HeaderCheck> logCheck = CheckFileHeader(*logFile, FramedFileKind::StateLog, logHeader);
        if (!logCheck || *logCheck != HeaderCheck::Valid || logHeader.documentGuid != guid)
            return false;
        // Only the last frame of each file is read: the cost of opening does
        // not grow with the document. Any doubt sends the caller to Recover,
        // which reads everything.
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
            if (!number || *number != header.sectionCount)
                return false;
            lastSectionNumber = *number;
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
        state = header;
        return true;
    }

    Result<void> IpDocumentStore::Recover(StoreWarnings& warnings)
    {
        state = HeaderState{};
        state.documentGuid = guid;
        const auto unreadable = [&](Error error, const fs::path& path) {
            return InContext(std::move(error), L"Could not read " + Describe(path));
        };

        // 1. The document: every complete frame from the start; a torn or
        //    damaged tail is cut off (the log may give its sections back). A
        //    read that fails stops the repair before anything is cut.
        const Result<std::uint64_t> ipSize = ipFile->Size();
        if (!ipSize)
            return unreadable(ipSize.error(), ipPath);
        std::uint64_t end = kFileHeaderSize;
        for (;;)
        {
            Result<std::optional<Frame>> frame = ReadFrameAt(*ipFile, end, *ipSize);
            if (!frame)
                return unreadable(std::move(frame).error(), ipPath);
            if (!*frame)
                break;
            if ((*frame)->kind == kSectionFrameKind)
            {
                const auto number = PeekSectionNumber((*frame)->payload);
                if (!number)
                    break;
                lastSectionNumber = *number;
                ++state.sectionCount;
                state.ipLastFrameCrc = (*frame)->crc;
            }
            end = (*frame)->end;
        }
        if (end < *ipSize)
        {
            if (Result<void> cut = CutTail(*ipFile, end); !cut)
                return InContext(std::move(cut).error(), L"Could not repair " + Describe(ipPath));
            warnings.push_back(L"Warning: " + std::to_wstring(*ipSize - end) +
                               L" bytes of an incomplete or damaged tail of the IP file were discarded");
        }

        // 2. The log: a fresh one where it is missing, empty or not ours.
        const Result<std::uint64_t> logSize = logFile->Size();
        if (!logSize)
            return unreadable(logSize.error(), logPath);
        FileHeader logHeader;
        const Result<HeaderCheck> logCheck = CheckFileHeader(*logFile, FramedFileKind::StateLog, logHeader);
        if (!logCheck)
            return unreadable(logCheck.error(), logPath);
        if (*logCheck == HeaderCheck::NewerVersion)
            return Error{ErrorKind::Unsupported,
                         Describe(logPath) + L" was written by a newer version of the IP format and is left unchanged",
                         {}};
        std::vector<LogEntry> sinceReset;
        std::uint64_t logEnd = kFileHeaderSize;
        if (*logCheck == HeaderCheck::Foreign || logHeader.documentGuid != guid)
        {
            FileHeader fresh;
            fresh.kind = FramedFileKind::StateLog;
            fresh.documentGuid = guid;
            fresh.createdUnixSeconds = NowUnixSeconds();
            Result<void> started = logFile->Truncate(0);
            if (started)
                started = logFile->WriteAt(0, EncodeFileHeader(fresh));
            if (started)
                started = logFile->Sync();
            if (!started)
                return InContext(std::move(started).error(),
                                 L"Could not write the binary state file " + Describe(logPath));
            if (*logSize > 0)
                warnings.push_back(L"Warning: the binary state file did not belong to this document and was started anew");
            else if (state.sectionCount > 0)
                warnings.push_back(L"Warning: the binary state file was missing and was started anew");
        }
        else
        {
            for (;;)
            {
                Result<std::optional<Frame>> frame = ReadFrameAt(*logFile, logEnd, *logSize);
                if (!frame)
                    return unreadable(std::move(frame).error(), logPath);
                if (!*frame)
                    break;
                auto entry = (*frame)->kind == kLogFrameKind ? DecodeLogEntry((*frame)->payload) : std::nullopt;
                if (!entry)
                    break;
                if (entry->operation == LogOperation::Reset)
                    sinceReset.clear();
                else if (entry->operation == LogOperation::Convert)
                    sinceReset.push_back(std::move(*entry));
                ++state.logEntryCount;
                state.logLastFrameCrc = (*frame)->crc;
                logEnd = (*frame)->end;
            }
            if (logEnd < *logSize)
            {
                if (Result<void> cut = CutTail(*logFile, logEnd); !cut)
                    return InContext(std::move(cut).error(), L"Could not repair " + Describe(logPath));
                warnings.push_back(L"Warning: an incomplete tail of the binary state file was discarded");
            }
        }
        state.logSize = logEnd;

        // 3. Sections the log holds beyond the document's end go back in,
        //    byte for byte, provided they continue exactly where it ends.
        std::uint32_t restored = 0;
        std::uint64_t lastLoggedEnd = kFileHeaderSize;
        for (const LogEntry& entry : sinceReset)
        {
            lastLoggedEnd = entry.ipSizeAfter;
            if (entry.ipSizeBefore != end || entry.sectionNumber != lastSectionNumber + 1)
                continue;
            const std::string frame = EncodeFrame(kSectionFrameKind, entry.sectionPayload);
            if (entry.ipSizeAfter != end + frame.size() || !DecodeSection(entry.sectionPayload))
                continue;
            if (!ipFile->WriteAt(end, frame))
                break; // what could not be written back stays in the log for the next attempt
            end += frame.size();
            lastSectionNumber = entry.sectionNumber;
            ++state.sectionCount;
            state.ipLastFrameCrc = entry.sectionFrameCrc;
            ++restored;
        }
        if (restored > 0)
        {
            if (Result<void> synced = ipFile->Sync(); !synced)
                return InContext(std::move(synced).error(), L"Could not write " + Describe(ipPath));
            warnings.push_back(L"Warning: " + std::to_wstring(restored) +
                               L" lost sections of the IP file were restored from the binary state file");
        }
        state.ipSize = end;

        // 4. The log records how the document looks now when its last entry
        //    does not already say so.
        if (state.logEntryCount > 0 || end > kFileHeaderSize)
        {
            std::optional<LogEntry> last;
            if (state.logEntryCount > 0)
            {
                const Result<std::optional<Frame>> lastFrame = ReadFrameEndingAt(*logFile, state.logSize);
                if (!lastFrame)
                    return unreadable(lastFrame.error(), logPath);
                if (*lastFrame)
                    last = DecodeLogEntry((*lastFrame)->payload);
            }
            if (!last || last->ipSizeAfter != end || last->sectionNumber != lastSectionNumber)
            {
                LogEntry entry;
                entry.operation = LogOperation::Recovered;
                entry.sectionNumber = lastSectionNumber;
                entry.ipSizeBefore = last ? last->ipSizeAfter : lastLoggedEnd;
                entry.ipSizeAfter = end;
                entry.sectionFrameCrc = state.ipLastFrameCrc;
                if (Result<void> appended = AppendLogEntry(std::move(entry)); !appended)
                    return appended;
            }
        }
        return Success();
    }

    Result<void> IpDocumentStore::AppendLogEntry(LogEntry entry)
    {
        entry.sequence = state.logEntryCount + 1;
        entry.unixSeconds = NowUnixSeconds();
        const std::string frame = EncodeFrame(kLogFrameKind, EncodeLogEntry(entry));
        Result<void> written = logFile->WriteAt(state.logSize, frame);
        if (written)
            written = logFile->Sync();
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
        if (Result<void> written = platform::WriteFileAtomically(files, headerPath, EncodeHeaderState(state));
            !written)
            return InContext(std::move(written).error(),
                             L"Could not write the header state file " + Describe(headerPath));
        return Success();
    }

    Result<void> IpDocumentStore::AppendSection(Section& section, const std::wstring& source, StoreWarnings& warnings)
    {
        section.number = lastSectionNumber + 1;
        section.start.name = SectionName(section.number);
        section.end.name = section.start.name;
        std::string payload = EncodeSection(section);
        const std::string frame = EncodeFrame(kSectionFrameKind, payload);
        Result<void> written = ipFile->WriteAt(state.ipSize, frame);
        if (written)
            written = ipFile->Sync();
        if (!written)
        {
            // Leave no partial frame behind (the next open would cut it anyway).
            (void)ipFile->Truncate(state.ipSize);
            return InContext(std::move(written).error(), L"Could not write the IP file " + Describe(ipPath));
        }
        // Committed from here on: the state files follow the document.
        LogEntry entry;
        entry.operation = LogOperation::Convert;
        entry.sectionNumber = section.number;
        entry.ipSizeBefore = state.ipSize;
        entry.ipSizeAfter = state.ipSize + frame.size();
        entry.sectionFrameCrc = Crc32(std::string_view(frame).substr(0, frame.size() - 8));
        entry.source = source;
        entry.sectionPayload = std::move(payload);
        state.ipSize = entry.ipSizeAfter;
        state.ipLastFrameCrc = entry.sectionFrameCrc;
        ++state.sectionCount;
        lastSectionNumber = section.number;
        Result<void> followed = AppendLogEntry(std::move(entry));
        if (followed)
            followed = WriteHeaderState();
        if (!followed)
            warnings.push_back(L"Warning: the section was written, but the state files could not be "
                               L"updated; they are repaired on the next conversion");
        return Success();
    }

    Result<void> IpDocumentStore::ResetToEmpty()
    {
        // The intent goes to the log first: should a crash come before the
        // document is replaced, the old document stays and the log learns so
        // on the next open.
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
        lastSectionNumber = 0;
        return WriteHeaderState();
    }
}
