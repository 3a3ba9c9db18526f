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

        std::wstring Wide(const std::string& narrow)
        {
            return std::wstring(narrow.begin(), narrow.end()); // system messages are ASCII
        }

        std::wstring SystemReason(const std::error_code& ec) { return Wide(platform::DescribeError(ec)); }

        std::string ReadHead(const platform::File& file, std::size_t size)
        {
            std::string bytes(size, '\0');
            std::error_code ec;
            bytes.resize(file.ReadAt(0, bytes.data(), size, ec));
            return bytes;
        }

        // "<name>.invalid-<n>" with the first n that is free.
        bool MoveAside(const fs::path& path, fs::path& aside, std::error_code& ec)
        {
            for (int n = 1; n < 1000; ++n)
            {
                aside = path;
                aside += L".invalid-" + std::to_wstring(n);
                if (platform::RenameNoReplace(path, aside, ec))
                    return true;
                if (ec != std::errc::file_exists)
                    return false;
            }
            return false;
        }
    }

    std::wstring IpDocumentStore::Describe(const fs::path& path) const { return platform::WideFromPath(path); }

    std::unique_ptr<IpDocumentStore> IpDocumentStore::Open(const fs::path& ipPath, StoreMessages& messages,
                                                           std::chrono::milliseconds lockTimeout)
    {
        std::unique_ptr<IpDocumentStore> store(new IpDocumentStore());
        store->ipPath = ipPath;
        store->logPath = BinaryStatePath(ipPath);
        store->headerPath = HeaderStatePath(ipPath);
        if (!store->Lock(lockTimeout, messages))
            return nullptr;

        // Leftovers of an atomic write that a crash interrupted; nobody else
        // writes them while we hold the lock.
        std::error_code ignored;
        fs::remove(platform::AtomicTempPathFor(ipPath), ignored);
        fs::remove(platform::AtomicTempPathFor(store->headerPath), ignored);

        std::optional<HeaderState> header;
        std::error_code ec;
        std::string headerBytes;
        const bool headerExists = fs::exists(store->headerPath, ignored);
        if (headerExists && platform::ReadWholeFile(store->headerPath, headerBytes, ec))
            header = DecodeHeaderState(headerBytes);

        if (!store->OpenDocument(header, messages))
            return nullptr;
        if (store->reusedDocument && !header)
            messages.warnings.push_back(headerExists
                                            ? L"Warning: the header state file " + store->Describe(store->headerPath) +
                                                  L" was damaged and is rebuilt"
                                            : L"Warning: the header state file " + store->Describe(store->headerPath) +
                                                  L" was missing and is rebuilt");

        if (!(header && store->TryFastPath(*header)) && !store->Recover(messages))
            return nullptr;
        if (store->createdFiles && !platform::SyncDirectory(ipPath.parent_path(), ec))
        {
            messages.error = L"Error: Could not flush the directory of " + store->Describe(ipPath) + L": " +
                             SystemReason(ec);
            return nullptr;
        }
        return store;
    }

    bool IpDocumentStore::Lock(std::chrono::milliseconds timeout, StoreMessages& messages)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            std::error_code ec;
            std::error_code ignored;
            const bool existed = fs::exists(logPath, ignored);
            logFile = platform::File::Open(logPath, platform::OpenMode::ReadWriteCreate, ec);
            if (!logFile.IsOpen())
            {
                messages.error = L"Error: Could not create or open the binary state file " + Describe(logPath) +
                                 L": " + SystemReason(ec);
                return false;
            }
            createdFiles = createdFiles || !existed;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (!logFile.LockExclusive(std::max(left, std::chrono::milliseconds(0)), ec))
            {
                messages.error = ec == std::errc::timed_out
                                     ? L"Error: Timed out waiting for another writer of " + Describe(ipPath)
                                     : L"Error: Could not lock " + Describe(logPath) + L": " + SystemReason(ec);
                return false;
            }
            // The file may have been deleted or replaced while we waited: the
            // lock only counts on the file that the path names now.
            std::error_code e1, e2;
            const platform::FileIdentity held = logFile.Identity(e1);
            const platform::FileIdentity named = platform::IdentityOf(logPath, e2);
            if (!e1 && !e2 && held == named)
                return true;
            logFile.Close();
            if (std::chrono::steady_clock::now() >= deadline)
            {
                messages.error = L"Error: Timed out waiting for another writer of " + Describe(ipPath);
                return false;
            }
        }
    }

    bool IpDocumentStore::CreateDocumentFile(StoreMessages& messages)
    {
        FileHeader fileHeader;
        fileHeader.kind = FramedFileKind::IpDocument;
        fileHeader.documentGuid = guid;
        fileHeader.createdUnixSeconds = NowUnixSeconds();
        std::error_code ec;
        ipFile.Close();
        if (!platform::WriteFileAtomically(ipPath, EncodeFileHeader(fileHeader), ec))
        {
            messages.error = L"Error: Could not write the IP file " + Describe(ipPath) + L": " + SystemReason(ec);
            return false;
        }
        ipFile = platform::File::Open(ipPath, platform::OpenMode::ReadWrite, ec);
        if (!ipFile.IsOpen())
        {
            messages.error = L"Error: Could not open the IP file " + Describe(ipPath) + L": " + SystemReason(ec);
            return false;
        }
        return true;
    }

    bool IpDocumentStore::OpenDocument(const std::optional<HeaderState>& header, StoreMessages& messages)
    {
        std::error_code ec;
        ipFile = platform::File::Open(ipPath, platform::OpenMode::ReadWrite, ec);
        if (ipFile.IsOpen())
        {
            const std::uint64_t size = ipFile.Size(ec);
            FileHeader fileHeader;
            const HeaderCheck check =
                size == 0 ? HeaderCheck::Foreign
                          : DecodeFileHeader(ReadHead(ipFile, kFileHeaderSize), FramedFileKind::IpDocument, fileHeader);
            if (check == HeaderCheck::Valid)
            {
                guid = fileHeader.documentGuid;
                reusedDocument = true;
                return true;
            }
            if (check == HeaderCheck::NewerVersion)
            {
                messages.error = L"Error: " + Describe(ipPath) + L" was written by a newer version (" +
                                 std::to_wstring(fileHeader.major) + L"." + std::to_wstring(fileHeader.minor) +
                                 L") of the IP format and is left unchanged";
                return false;
            }
            ipFile.Close();
            if (size > 0)
            {
                fs::path aside;
                if (!MoveAside(ipPath, aside, ec))
                {
                    messages.error = L"Error: " + Describe(ipPath) +
                                     L" is not an IP document and could not be moved aside: " + SystemReason(ec);
                    return false;
                }
                messages.warnings.push_back(L"Warning: " + Describe(ipPath) +
                                            L" was not an IP document; it was kept as " + Describe(aside) +
                                            L" and a new document was started");
            }
        }
        else if (ec != std::errc::no_such_file_or_directory)
        {
            messages.error = L"Error: Could not open the IP file " + Describe(ipPath) + L": " + SystemReason(ec);
            return false;
        }
        // A new document keeps the identity that the state files remember.
        FileHeader logHeader;
        if (header)
            guid = header->documentGuid;
        else if (DecodeFileHeader(ReadHead(logFile, kFileHeaderSize), FramedFileKind::StateLog, logHeader) ==
                 HeaderCheck::Valid)
            guid = logHeader.documentGuid;
        else
            guid = NewGuid();
        createdFiles = true;
        return CreateDocumentFile(messages);
    }

    bool IpDocumentStore::TryFastPath(const HeaderState& header)
    {
        std::error_code ec1, ec2;
        const std::uint64_t ipSize = ipFile.Size(ec1);
        const std::uint64_t logSize = logFile.Size(ec2);
        if (ec1 || ec2 || header.documentGuid != guid || header.ipSize != ipSize || header.logSize != logSize)
            return false;
        FileHeader logHeader;
        if (DecodeFileHeader(ReadHead(logFile, kFileHeaderSize), FramedFileKind::StateLog, logHeader) !=
                HeaderCheck::Valid ||
            logHeader.documentGuid != guid)
            return false;
        // Only the last frame of each file is read: the cost of opening does
        // not grow with the document.
        if (header.sectionCount == 0)
        {
            if (ipSize != kFileHeaderSize)
                return false;
            lastSectionNumber = 0;
        }
        else
        {
            auto last = ReadFrameEndingAt(ipFile, ipSize);
            if (!last || last->crc != header.ipLastFrameCrc || last->kind != kSectionFrameKind)
                return false;
            auto number = PeekSectionNumber(last->payload);
            if (!number || *number != header.sectionCount)
                return false;
            lastSectionNumber = *number;
        }
        if (header.logEntryCount == 0 ? logSize != kFileHeaderSize
                                      : !ReadFrameEndingAt(logFile, logSize) ||
                                            ReadFrameEndingAt(logFile, logSize)->crc != header.logLastFrameCrc)
            return false;
        state = header;
        return true;
    }

    bool IpDocumentStore::Recover(StoreMessages& messages)
    {
        std::error_code ec;
        state = HeaderState{};
        state.documentGuid = guid;

        // 1. The document: every complete frame from the start; a torn or
        //    damaged tail is cut off (the log may give its sections back).
        const std::uint64_t ipSize = ipFile.Size(ec);
        std::uint64_t end = kFileHeaderSize;
        while (auto frame = ReadFrameAt(ipFile, end, ipSize))
        {
            if (frame->kind == kSectionFrameKind)
            {
                auto number = PeekSectionNumber(frame->payload);
                if (!number)
                    break;
                lastSectionNumber = *number;
                ++state.sectionCount;
                state.ipLastFrameCrc = frame->crc;
            }
            end = frame->end;
        }
        if (end < ipSize)
        {
            if (!ipFile.Truncate(end, ec) || !ipFile.Sync(ec))
            {
                messages.error = L"Error: Could not repair " + Describe(ipPath) + L": " + SystemReason(ec);
                return false;
            }
            messages.warnings.push_back(L"Warning: " + std::to_wstring(ipSize - end) +
                                        L" bytes of an incomplete or damaged tail of " + Describe(ipPath) +
                                        L" were discarded");
        }

        // 2. The log: a fresh one where it is missing, empty or not ours.
        const std::uint64_t logSize = logFile.Size(ec);
        FileHeader logHeader;
        const HeaderCheck logCheck = logSize == 0 ? HeaderCheck::Foreign
                                                  : DecodeFileHeader(ReadHead(logFile, kFileHeaderSize),
                                                                     FramedFileKind::StateLog, logHeader);
        if (logCheck == HeaderCheck::NewerVersion)
        {
            messages.error = L"Error: " + Describe(logPath) +
                             L" was written by a newer version of the IP format and is left unchanged";
            return false;
        }
        std::vector<LogEntry> sinceReset;
        std::uint64_t logEnd = kFileHeaderSize;
        if (logCheck == HeaderCheck::Foreign || logHeader.documentGuid != guid)
        {
            FileHeader fresh;
            fresh.kind = FramedFileKind::StateLog;
            fresh.documentGuid = guid;
            fresh.createdUnixSeconds = NowUnixSeconds();
            const std::string bytes = EncodeFileHeader(fresh);
            if (!logFile.Truncate(0, ec) || !logFile.WriteAt(0, bytes.data(), bytes.size(), ec) ||
                !logFile.Sync(ec))
            {
                messages.error = L"Error: Could not write the binary state file " + Describe(logPath) + L": " +
                                 SystemReason(ec);
                return false;
            }
            if (logSize > 0)
                messages.warnings.push_back(L"Warning: the binary state file " + Describe(logPath) +
                                            L" did not belong to this document and was started anew");
            else if (state.sectionCount > 0)
                messages.warnings.push_back(L"Warning: the binary state file " + Describe(logPath) +
                                            L" was missing and was started anew");
        }
        else
        {
            while (auto frame = ReadFrameAt(logFile, logEnd, logSize))
            {
                auto entry = frame->kind == kLogFrameKind ? DecodeLogEntry(frame->payload) : std::nullopt;
                if (!entry)
                    break;
                if (entry->operation == LogOperation::Reset)
                    sinceReset.clear();
                else if (entry->operation == LogOperation::Convert)
                    sinceReset.push_back(std::move(*entry));
                ++state.logEntryCount;
                state.logLastFrameCrc = frame->crc;
                logEnd = frame->end;
            }
            if (logEnd < logSize)
            {
                if (!logFile.Truncate(logEnd, ec) || !logFile.Sync(ec))
                {
                    messages.error = L"Error: Could not repair " + Describe(logPath) + L": " + SystemReason(ec);
                    return false;
                }
                messages.warnings.push_back(L"Warning: an incomplete tail of the binary state file " +
                                            Describe(logPath) + L" was discarded");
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
            if (!ipFile.WriteAt(end, frame.data(), frame.size(), ec))
                break;
            end += frame.size();
            lastSectionNumber = entry.sectionNumber;
            ++state.sectionCount;
            state.ipLastFrameCrc = entry.sectionFrameCrc;
            ++restored;
        }
        if (restored > 0)
        {
            if (!ipFile.Sync(ec))
            {
                messages.error = L"Error: Could not write " + Describe(ipPath) + L": " + SystemReason(ec);
                return false;
            }
            messages.warnings.push_back(L"Warning: " + std::to_wstring(restored) +
                                        L" lost sections of " + Describe(ipPath) +
                                        L" were restored from the binary state file");
        }
        state.ipSize = end;

        // 4. The log records how the document looks now when its last entry
        //    does not already say so.
        if (state.logEntryCount > 0 || end > kFileHeaderSize)
        {
            std::optional<Frame> lastFrame =
                state.logEntryCount > 0 ? ReadFrameEndingAt(logFile, state.logSize) : std::nullopt;
            std::optional<LogEntry> last = lastFrame ? DecodeLogEntry(lastFrame->payload) : std::nullopt;
            if (!last || last->ipSizeAfter != end || last->sectionNumber != lastSectionNumber)
            {
                LogEntry entry;
                entry.operation = LogOperation::Recovered;
                entry.sectionNumber = lastSectionNumber;
                entry.ipSizeBefore = last ? last->ipSizeAfter : lastLoggedEnd;
                entry.ipSizeAfter = end;
                entry.sectionFrameCrc = state.ipLastFrameCrc;
                if (!AppendLogEntry(std::move(entry), messages))
                    return false;
            }
        }
        return true;
    }

    bool IpDocumentStore::AppendLogEntry(LogEntry entry, StoreMessages& messages)
    {
        entry.sequence = state.logEntryCount + 1;
        entry.unixSeconds = NowUnixSeconds();
        const std::string frame = EncodeFrame(kLogFrameKind, EncodeLogEntry(entry));
        std::error_code ec;
        if (!logFile.WriteAt(state.logSize, frame.data(), frame.size(), ec) || !logFile.Sync(ec))
        {
            std::error_code ignored;
            logFile.Truncate(state.logSize, ignored);
            messages.error = L"Error: Could not write the binary state file " + Describe(logPath) + L": " +
                             SystemReason(ec);
            return false;
        }
        state.logSize += frame.size();
        ++state.logEntryCount;
        state.logLastFrameCrc = Crc32(std::string_view(frame).substr(0, frame.size() - 8));
        return true;
    }

    bool IpDocumentStore::WriteHeaderState(StoreMessages& messages)
    {
        std::error_code ec;
        if (!platform::WriteFileAtomically(headerPath, EncodeHeaderState(state), ec))
        {
            messages.error = L"Error: Could not write the header state file " + Describe(headerPath) + L": " +
                             SystemReason(ec);
            return false;
        }
        return true;
    }

    bool IpDocumentStore::AppendSection(Section& section, const std::wstring& source, StoreMessages& messages)
    {
        section.number = lastSectionNumber + 1;
        section.start.name = SectionName(section.number);
        section.end.name = section.start.name;
        std::string payload = EncodeSection(section);
        const std::string frame = EncodeFrame(kSectionFrameKind, payload);
        std::error_code ec;
        if (!ipFile.WriteAt(state.ipSize, frame.data(), frame.size(), ec) || !ipFile.Sync(ec))
        {
            // Leave no partial frame behind (the next open would cut it anyway).
            std::error_code ignored;
            ipFile.Truncate(state.ipSize, ignored);
            messages.error = L"Error: Could not write the IP file " + Describe(ipPath) + L": " + SystemReason(ec);
            return false;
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
        StoreMessages stateProblems;
        if (!AppendLogEntry(std::move(entry), stateProblems) || !WriteHeaderState(stateProblems))
            messages.warnings.push_back(L"Warning: the section was written, but the state files could not be "
                                        L"updated; they are repaired on the next conversion");
        return true;
    }

    bool IpDocumentStore::ResetToEmpty(StoreMessages& messages)
    {
        // The intent goes to the log first: should a crash come before the
        // document is replaced, the old document stays and the log learns so
        // on the next open.
        LogEntry entry;
        entry.operation = LogOperation::Reset;
        entry.ipSizeBefore = state.ipSize;
        entry.ipSizeAfter = kFileHeaderSize;
        if (!AppendLogEntry(std::move(entry), messages))
            return false;
        if (!CreateDocumentFile(messages))
            return false;
        state.ipSize = kFileHeaderSize;
        state.sectionCount = 0;
        state.ipLastFrameCrc = 0;
        lastSectionNumber = 0;
        return WriteHeaderState(messages);
    }
}
