// The public reading API: a thin layer over the converter's document reader.
// Handles point into the sections that IpDocument::Impl holds.
#include <HtmlToIp/IpDocument.h>

#include "converter/IpDocumentReader.h"
#include "facade/PublicCall.h"
#include "platform/PathText.h"

#include <new>
#include <variant>

namespace HtmlToIp
{
    namespace
    {
        // A shared empty string for accessors with nothing to return, so their reference stays
        // valid for the whole program.
        const std::wstring& EmptyText() noexcept
        {
            static const std::wstring empty;
            return empty;
        }

        // Unsupported and Malformed get their own statuses; every other kind reports CannotOpen.
        IpReadStatus StatusOf(detail::ErrorKind kind) noexcept
        {
            switch (kind)
            {
            case detail::ErrorKind::Unsupported: return IpReadStatus::NewerFormat;
            case detail::ErrorKind::Malformed: return IpReadStatus::NotAnIpDocument;
            case detail::ErrorKind::OutOfMemory: return IpReadStatus::OutOfMemory;
            default: return IpReadStatus::CannotOpen;
            }
        }

        // Null when the handle has no section, the index is past the end, or the record holds
        // another alternative than T.
        template <typename T>
        const T* Get(const detail::Section* section, std::size_t index) noexcept
        {
            if (!section || index >= section->records.size())
                return nullptr;
            return std::get_if<T>(&section->records[index]);
        }
    }

    IpFormatVersion CurrentIpFormatVersion() noexcept
    {
        return {detail::kFormatMajor, detail::kFormatMinor};
    }

    // ---- IpRecord

    IpRecordKind IpRecord::Kind() const noexcept
    {
        // A default handle, or one whose index is out of range, reports None.
        if (!section || index >= section->records.size())
            return IpRecordKind::None;
        // One overload per record alternative; std::visit rejects at compile time a variant
        // alternative with no overload.
        struct KindOf
        {
            IpRecordKind operator()(const detail::ParagraphRecord&) const { return IpRecordKind::Paragraph; }
            IpRecordKind operator()(const detail::HeadingRecord&) const { return IpRecordKind::Heading; }
            IpRecordKind operator()(const detail::ListItemRecord&) const { return IpRecordKind::ListItem; }
            IpRecordKind operator()(const IpTable&) const { return IpRecordKind::Table; }
            IpRecordKind operator()(const IpPicture&) const { return IpRecordKind::Picture; }
            IpRecordKind operator()(const IpLatexFormula&) const { return IpRecordKind::Formula; }
            IpRecordKind operator()(const detail::LineBreakRecord&) const { return IpRecordKind::LineBreak; }
        };
        const auto& record = section->records[index];
        // std::visit throws on a valueless variant, which would end the program from this noexcept
        // function, so that case is checked first.
        return record.valueless_by_exception() ? IpRecordKind::None : std::visit(KindOf{}, record);
    }

    const std::wstring& IpRecord::Text() const noexcept
    {
        // Only paragraphs, headings and list items carry text; every other kind gives the empty
        // string.
        if (const auto* p = Get<detail::ParagraphRecord>(section, index))
            return p->paragraph.text;
        if (const auto* h = Get<detail::HeadingRecord>(section, index))
            return h->text;
        if (const auto* i = Get<detail::ListItemRecord>(section, index))
            return i->text;
        return EmptyText();
    }

    std::optional<HorizontalAlignment> IpRecord::Alignment() const noexcept
    {
        const auto* p = Get<detail::ParagraphRecord>(section, index);
        return p ? p->alignment : std::nullopt;
    }

    std::optional<double> IpRecord::Width() const noexcept
    {
        const auto* p = Get<detail::ParagraphRecord>(section, index);
        return p ? p->width : std::nullopt;
    }

    IpLengthUnit IpRecord::WidthUnit() const noexcept
    {
        const auto* p = Get<detail::ParagraphRecord>(section, index);
        // Without a width the unit is reported as Number, whatever unit is stored.
        if (!p || !p->width)
            return IpLengthUnit::Number;
        switch (p->widthUnit)
        {
        case detail::CssLengthUnit::Number: return IpLengthUnit::Number;
        case detail::CssLengthUnit::Px: return IpLengthUnit::Px;
        case detail::CssLengthUnit::Percent: return IpLengthUnit::Percent;
        // Unknown, and any value outside the listed ones, falls through to the Unknown result.
        case detail::CssLengthUnit::Unknown: break;
        }
        return IpLengthUnit::Unknown;
    }

    int IpRecord::HeadingLevel() const noexcept
    {
        const auto* h = Get<detail::HeadingRecord>(section, index);
        // 0 means the record is not a heading.
        return h ? h->level : 0;
    }

    const std::wstring& IpRecord::ListMarker() const noexcept
    {
        const auto* i = Get<detail::ListItemRecord>(section, index);
        return i ? i->marker : EmptyText();
    }

    int IpRecord::ListDepth() const noexcept
    {
        const auto* i = Get<detail::ListItemRecord>(section, index);
        return i ? i->depth : 0;
    }

    const IpTable* IpRecord::Table() const noexcept { return Get<IpTable>(section, index); }
    const IpPicture* IpRecord::Picture() const noexcept { return Get<IpPicture>(section, index); }
    const IpLatexFormula* IpRecord::Formula() const noexcept { return Get<IpLatexFormula>(section, index); }

    // ---- IpDocument

    struct IpDocument::Impl
    {
        detail::IpDocument document;
        // Formatted once at load, so DocumentGuid can hand out a reference.
        std::wstring guid;
    };

    IpDocument::IpDocument() noexcept = default;
    IpDocument::~IpDocument() = default;
    IpDocument::IpDocument(IpDocument&& other) noexcept = default;
    IpDocument& IpDocument::operator=(IpDocument&& other) noexcept = default;

    IpReadResult IpDocument::Load(const std::wstring& path) noexcept
    {
        // Cleared first, so a failed load leaves no document loaded rather than the previous one.
        impl.reset();
        IpReadResult result;
        // The status is set before the message is built, so if formatting the message runs out of
        // memory the status still stands and the message stays empty.
        auto fail = [&result](const detail::Error& error) noexcept {
            result.status = StatusOf(error.kind);
            result.message.clear();
            try
            {
                result.message = detail::ErrorText(error);
            }
            catch (const std::bad_alloc&)
            {
                // no room to say more: the status alone tells
            }
        };
        // The same fail handler is passed as PublicCall's second argument, besides serving the
        // work's own read failures.
        detail::PublicCall(
            [&] {
                auto document = detail::ReadIpDocument(detail::platform::PathFromWide(path));
                if (!document)
                    return fail(document.error());
                // The new Impl is filled completely before it replaces impl, so impl stays null
                // until a load succeeds.
                auto loaded = std::make_unique<Impl>();
                loaded->guid = detail::FormatGuid(document->header.documentGuid);
                loaded->document = std::move(*document);
                impl = std::move(loaded);
            },
            fail);
        return result;
    }

    IpFormatVersion IpDocument::FormatVersion() const noexcept
    {
        // Without a loaded document the version is default-constructed.
        if (!impl)
            return {};
        return {impl->document.header.major, impl->document.header.minor};
    }

    const std::wstring& IpDocument::DocumentGuid() const noexcept { return impl ? impl->guid : EmptyText(); }

    std::size_t IpDocument::SectionCount() const noexcept { return impl ? impl->document.sections.size() : 0; }

    IpSection IpDocument::Section(std::size_t index) const noexcept
    {
        // Out-of-range indexes give a default IpSection, whose accessors return empty values.
        return index < SectionCount() ? IpSection(this, index) : IpSection();
    }

    IpRange<IpHandleIterator<IpSection>> IpDocument::Sections() const noexcept
    {
        // Section handles run from index 0 to SectionCount; with nothing loaded both ends are
        // index 0, an empty range.
        return {IpHandleIterator<IpSection>(IpSection(this, 0)),
                IpHandleIterator<IpSection>(IpSection(this, SectionCount()))};
    }

    // All three sizes are 0 when no document is loaded.
    std::uint64_t IpDocument::IntactSize() const noexcept { return impl ? impl->document.committedSize : 0; }
    std::uint64_t IpDocument::FileSize() const noexcept { return impl ? impl->document.fileSize : 0; }
    std::uint64_t IpDocument::DamagedBytes() const noexcept { return impl ? impl->document.damagedBytes : 0; }

    // ---- IpSection

    const detail::Section* IpSection::Resolve() const noexcept
    {
        // A section handle keeps only the document and an index and looks up the section on every
        // call, so after Load it sees the newly loaded sections, or none.
        if (!document || !document->impl || index >= document->impl->document.sections.size())
            return nullptr;
        return &document->impl->document.sections[index];
    }

    std::uint32_t IpSection::Number() const noexcept
    {
        const auto* s = Resolve();
        return s ? s->number : 0;
    }

    const std::wstring& IpSection::Name() const noexcept
    {
        const auto* s = Resolve();
        return s ? s->start.name : EmptyText();
    }

    const std::wstring& IpSection::EndName() const noexcept
    {
        const auto* s = Resolve();
        return s ? s->end.name : EmptyText();
    }

    std::size_t IpSection::RecordCount() const noexcept
    {
        const auto* s = Resolve();
        return s ? s->records.size() : 0;
    }

    IpRecord IpSection::Record(std::size_t recordIndex) const noexcept
    {
        const auto* s = Resolve();
        // Record handles point straight at the section's storage rather than going through the
        // document.
        return s && recordIndex < s->records.size() ? IpRecord(s, recordIndex) : IpRecord();
    }

    IpRange<IpHandleIterator<IpRecord>> IpSection::Records() const noexcept
    {
        const auto* s = Resolve();
        // If the section does not resolve, both ends have a null section and index 0, giving an
        // empty range.
        return {IpHandleIterator<IpRecord>(IpRecord(s, 0)), IpHandleIterator<IpRecord>(IpRecord(s, RecordCount()))};
    }
}
