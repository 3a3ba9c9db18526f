#include "converter/IpDocumentReader.h"

#include "platform/FileSystem.h"
#include "platform/PathText.h"

namespace HtmlToIp::detail
{
    std::optional<IpDocument> ReadIpDocument(const std::filesystem::path& path, std::wstring& error,
                                             ReadFailure* failure)
    {
        auto fail = [&](ReadFailure why) {
            if (failure)
                *failure = why;
            return std::nullopt;
        };
        try
        {
            std::error_code ec;
            platform::File file = platform::File::Open(path, platform::OpenMode::ReadOnly, ec);
            if (!file.IsOpen())
            {
                error = L"Error: Could not open " + platform::WideFromPath(path);
                return fail(ReadFailure::CannotOpen);
            }
            IpDocument document;
            document.fileSize = file.Size(ec);
            std::string head(kFileHeaderSize, '\0');
            head.resize(file.ReadAt(0, head.data(), head.size(), ec));
            switch (DecodeFileHeader(head, FramedFileKind::IpDocument, document.header))
            {
            case HeaderCheck::Valid: break;
            case HeaderCheck::NewerVersion:
                error = L"Error: " + platform::WideFromPath(path) + L" was written by a newer version of the IP format";
                return fail(ReadFailure::NewerVersion);
            case HeaderCheck::Foreign:
                error = L"Error: " + platform::WideFromPath(path) + L" is not an IP document";
                return fail(ReadFailure::NotAnIpDocument);
            }
            std::uint64_t end = kFileHeaderSize;
            while (auto frame = ReadFrameAt(file, end, document.fileSize))
            {
                if (frame->kind == kSectionFrameKind)
                {
                    auto section = DecodeSection(frame->payload);
                    if (!section)
                        break; // a frame with a valid CRC but an unreadable body ends what can be trusted
                    document.sections.push_back(std::move(*section));
                }
                end = frame->end; // frames of unknown kinds (a later minor version) are skipped
            }
            document.committedSize = end;
            return document;
        }
        catch (const std::exception&)
        {
            error = L"Error: Could not read " + platform::WideFromPath(path) + L" (out of memory)";
            return fail(ReadFailure::OutOfMemory);
        }
    }
}
