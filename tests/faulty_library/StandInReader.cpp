// The reader API of the stand-in: it exports what the library exports and
// reads nothing (the test module never reads a document back).
#include <HtmlToIp/IpDocument.h>
#include <HtmlToIp/IpText.h>
#include <HtmlToIp/Version.h>

namespace HtmlToIp
{
    namespace
    {
        // One shared empty string, alive for the whole program, backs every text accessor that
        // returns a reference.
        const std::wstring kEmpty;
    }

    const char* LibraryVersion() noexcept { return HTMLTOIP_VERSION_STRING; }

    // A value-initialized version, equal to what FormatVersion returns for any document.
    IpFormatVersion CurrentIpFormatVersion() noexcept { return {}; }

    bool DecodeIpText(const std::wstring& ipText, IpDecodedText& decoded) noexcept
    {
        // The text is passed through unchanged with an empty second member, and decoding always
        // succeeds.
        decoded = {ipText, {}};
        return true;
    }

    struct IpDocument::Impl
    {
    };

    IpDocument::IpDocument() noexcept = default;
    IpDocument::~IpDocument() = default;
    IpDocument::IpDocument(IpDocument&& other) noexcept = default;
    IpDocument& IpDocument::operator=(IpDocument&& other) noexcept = default;

    IpReadResult IpDocument::Load(const std::wstring& path) noexcept
    {
        // Every load fails as CannotOpen and names the path, so a document keeps zero sections and
        // zero sizes.
        return {IpReadStatus::CannotOpen, L"Error: the stand-in library reads no IP documents: " + path};
    }

    IpFormatVersion IpDocument::FormatVersion() const noexcept { return {}; }
    const std::wstring& IpDocument::DocumentGuid() const noexcept { return kEmpty; }
    std::size_t IpDocument::SectionCount() const noexcept { return 0; }
    IpSection IpDocument::Section(std::size_t) const noexcept { return {}; }
    // Both ends of the range are value-initialized iterators.
    IpRange<IpHandleIterator<IpSection>> IpDocument::Sections() const noexcept { return {{}, {}}; }
    std::uint64_t IpDocument::IntactSize() const noexcept { return 0; }
    std::uint64_t IpDocument::FileSize() const noexcept { return 0; }
    std::uint64_t IpDocument::DamagedBytes() const noexcept { return 0; }

    std::uint32_t IpSection::Number() const noexcept { return 0; }
    const std::wstring& IpSection::Name() const noexcept { return kEmpty; }
    const std::wstring& IpSection::EndName() const noexcept { return kEmpty; }
    std::size_t IpSection::RecordCount() const noexcept { return 0; }
    IpRecord IpSection::Record(std::size_t) const noexcept { return {}; }
    IpRange<IpHandleIterator<IpRecord>> IpSection::Records() const noexcept { return {{}, {}}; }
    // No section resolves to stored data here; every handle gives a null pointer.
    const detail::Section* IpSection::Resolve() const noexcept { return nullptr; }

    IpRecordKind IpRecord::Kind() const noexcept { return IpRecordKind::None; }
    const std::wstring& IpRecord::Text() const noexcept { return kEmpty; }
    std::optional<HorizontalAlignment> IpRecord::Alignment() const noexcept { return std::nullopt; }
    std::optional<double> IpRecord::Width() const noexcept { return std::nullopt; }
    // Number is the unit returned alongside the absent width.
    IpLengthUnit IpRecord::WidthUnit() const noexcept { return IpLengthUnit::Number; }
    int IpRecord::HeadingLevel() const noexcept { return 0; }
    const std::wstring& IpRecord::ListMarker() const noexcept { return kEmpty; }
    int IpRecord::ListDepth() const noexcept { return 0; }
    // Each content accessor gives a null pointer, as for a record of kind None.
    const IpTable* IpRecord::Table() const noexcept { return nullptr; }
    const IpPicture* IpRecord::Picture() const noexcept { return nullptr; }
    const IpLatexFormula* IpRecord::Formula() const noexcept { return nullptr; }
}
