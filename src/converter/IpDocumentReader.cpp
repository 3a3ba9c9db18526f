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
        switch (DecodeFileHeader(*head, FramedFileKind::IpDocument, document.header))
        {
        case HeaderCheck::Valid: break;
        case HeaderCheck::NewerVersion:
            return Error{ErrorKind::Unsupported, name + L" was written by a newer version of the IP format", {}};
        case HeaderCheck::Foreign: return Error{ErrorKind::Malformed, name + L" is not an IP document", {}};
        }
        std::uint64_t end = kFileHeaderSize;
        for (;;)
        {
            Result<std::optional<Frame>> frame = ReadFrameAt(file, end, document.fileSize);
            if (!frame)
                return InContext(std::move(frame).error(), L"Could not read " + name);
            if (!*frame)
                break;
            if ((*frame)->kind == kSectionFrameKind)
            {
                auto section = DecodeSection((*frame)->payload);
                if (!section)
                    break; // a frame with a valid CRC but an unreadable body ends what can be trusted
                document.sections.push_back(std::move(*section));
            }
            end = (*frame)->end; // frames of unknown kinds (a later minor version) are skipped
        }
        document.committedSize = end;
        return document;
    }
}
