/*
 * Reads an IP document frame by frame from the end of its file header, collecting decoded sections
 * and counting the bytes skipped as damage. When no intact frame starts at the current position,
 * it searches forward for the next one, and the loop stops when none remains. committedSize ends
 * after the last frame that was kept or skipped for its kind, so a torn tail lies between it and
 * fileSize.
 */
#include "converter/IpDocumentReader.h"

#include "platform/PathText.h"

namespace HtmlToIp::detail
{
    Result<IpDocument> ReadIpDocument(const std::filesystem::path& path, platform::FileSystem& files)
    {
        const std::wstring name = platform::WideFromPath(path);
        auto opened = files.Open(path, platform::OpenMode::ReadOnly);
        if (!opened)
            return InContext(std::move(opened).error(), L"Could not open " + name);
        const platform::OpenFile& file = **opened;
        IpDocument document;
        const Result<std::uint64_t> size = file.Size();
        const Result<std::string> head = ReadHead(file, kFileHeaderSize);
        if (!size || !head)
            return InContext(!size ? size.error() : head.error(), L"Could not read " + name);
        document.fileSize = *size;
        // Only a Valid header goes on to read frames; NewerVersion and Foreign return at once.
        switch (DecodeFileHeader(*head, FramedFileKind::IpDocument, document.header))
        {
        case HeaderCheck::Valid: break;
        case HeaderCheck::NewerVersion:
            return Error{ErrorKind::Unsupported,
                         NewerVersionMessage(name, document.header.major, document.header.minor), {}};
        case HeaderCheck::Foreign: return Error{ErrorKind::Malformed, name + L" is not an IP document", {}};
        }
        std::uint64_t end = kFileHeaderSize;
        for (std::uint64_t pos = kFileHeaderSize; pos < document.fileSize;)
        {
            Result<std::optional<Frame>> frame = ReadFrameAt(file, pos, document.fileSize);
            // Nothing intact starts at pos, so the search begins one byte later; the bytes from
            // pos to the frame found count as skipped.
            if (frame && !*frame)
                frame = FindFrameFrom(file, pos + 1, document.fileSize);
            if (!frame)
                return InContext(std::move(frame).error(), L"Could not read " + name);
            // No intact frame remains, so everything from pos on stays outside committedSize.
            if (!*frame)
                break;
            std::uint64_t skipped = (*frame)->offset - pos;
            pos = (*frame)->end;
            if ((*frame)->kind == kSectionFrameKind)
            {
                auto section = DecodeSection((*frame)->payload, document.header.major);
                if (!section)
                {
                    // A valid CRC around an unreadable body: skipped like damage.
                    document.damagedBytes += skipped + ((*frame)->end - (*frame)->offset);
                    // The continue bypasses end = pos, so committedSize stays before this frame.
                    continue;
                }
                document.sections.push_back(std::move(*section));
            }
            // Frames of unknown kinds (a later minor version) are skipped.
            document.damagedBytes += skipped;
            end = pos;
        }
        document.committedSize = end;
        return document;
    }
}
