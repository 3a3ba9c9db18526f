#pragma once
/// @file
/// Reading an IP document back: its sections and their content records.
///
/// An IpDocument is loaded read-only from a snapshot of the file: it takes no
/// lock, so it can be read while a converter appends to the document, and it
/// sees the sections that were complete when it looked. Damage is reported,
/// never thrown: a file that is not a readable IP document gives a failed
/// IpReadResult, and a torn or damaged tail leaves the sections before it
/// readable and is reported by IpDocument::IsIntact.
///
/// IpSection and IpRecord are small handles into a loaded document, in the
/// manner of iterators: cheap to copy, valid until the document is loaded
/// again, moved from or destroyed. A default-constructed (null) handle
/// answers every question with an empty value.

#include <HtmlToIp/Export.h>
#include <HtmlToIp/IpFileComponents.h>
#include <HtmlToIp/Types.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace HtmlToIp
{
    namespace detail
    {
        struct Section;
    }
    class IpDocument;

    /// Why IpDocument::Load could not read a document.
    enum class IpReadStatus : std::int32_t
    {
        Ok = 0,          ///< Read. Check IpDocument::IsIntact for a damaged tail.
        CannotOpen,      ///< The file is missing or cannot be opened for reading.
        NotAnIpDocument, ///< The file is not an IP document, or its header is damaged.
        NewerFormat,     ///< Written in a later major version of the format than this library reads.
        OutOfMemory,     ///< The document does not fit in memory.
    };

    /// The outcome of IpDocument::Load.
    struct IpReadResult
    {
        /// What happened.
        IpReadStatus status = IpReadStatus::Ok;
        /// Empty when the document was read; otherwise a text containing "Error" that names the file.
        std::wstring message;

        /// True when the document was read.
        explicit operator bool() const noexcept { return status == IpReadStatus::Ok; }
    };

    /// A version of the IP document format. A later minor version only adds
    /// what older readers can skip; a later major version cannot be read by
    /// an older library.
    struct IpFormatVersion
    {
        std::uint16_t major = 0; ///< Incompatible changes.
        std::uint16_t minor = 0; ///< Compatible additions.
    };

    /// The format version this library writes, which is also the newest it reads.
    [[nodiscard]] HTMLTOIP_API IpFormatVersion CurrentIpFormatVersion() noexcept;

    /// The unit a paragraph's width was given in.
    enum class IpLengthUnit : std::int32_t
    {
        Number = 0,    ///< A plain number.
        Px = 1,        ///< CSS pixels.
        Percent = 2,   ///< Percent of the containing block.
        Unknown = 255, ///< Not recorded: the document was written by a format version that kept no units.
    };

    /// The kind of a content record.
    enum class IpRecordKind : std::int32_t
    {
        None = 0,  ///< A null record handle.
        Paragraph, ///< A paragraph: Text(), Alignment(), Width(), WidthUnit().
        Heading,   ///< A heading: Text(), HeadingLevel().
        ListItem,  ///< A list item: Text(), ListMarker(), ListDepth().
        Table,     ///< A table: Table().
        Picture,   ///< A picture: Picture().
        Formula,   ///< A LaTeX formula: Formula().
        LineBreak, ///< A line break between blocks; it carries nothing.
    };

    /// Walks the sections of a document or the records of a section in
    /// order; made by IpDocument::Sections and IpSection::Records.
    template <typename Handle>
    class IpHandleIterator
    {
    public:
        using iterator_category = std::input_iterator_tag; ///< Handles are made as the walk goes.
        using value_type = Handle;                         ///< IpSection or IpRecord.
        using difference_type = std::ptrdiff_t;            ///< Distance between positions.
        using pointer = void;                              ///< Handles are values.
        using reference = Handle;                          ///< Handles are values.

        /// An iterator that points nowhere.
        IpHandleIterator() noexcept = default;
        /// An iterator at handle's position.
        explicit IpHandleIterator(Handle handle) noexcept : handle(handle) {}

        /// The handle here.
        Handle operator*() const noexcept { return handle; }
        /// Moves to the next one.
        IpHandleIterator& operator++() noexcept
        {
            ++handle.index;
            return *this;
        }
        /// Moves to the next one, returning the position before.
        IpHandleIterator operator++(int) noexcept
        {
            IpHandleIterator before = *this;
            ++handle.index;
            return before;
        }
        /// Same position (iterators of one range only).
        bool operator==(const IpHandleIterator& other) const noexcept { return handle.index == other.handle.index; }
        /// Different positions (iterators of one range only).
        bool operator!=(const IpHandleIterator& other) const noexcept { return handle.index != other.handle.index; }

    private:
        Handle handle;
    };

    /// A begin and an end, for range-based for loops.
    template <typename Iterator>
    class IpRange
    {
    public:
        /// The range from first to last.
        IpRange(Iterator first, Iterator last) noexcept : first(first), last(last) {}
        /// The first item.
        Iterator begin() const noexcept { return first; }
        /// Past the last item.
        Iterator end() const noexcept { return last; }

    private:
        Iterator first, last;
    };

    /// One content record of a section. Questions that do not fit its kind
    /// get empty answers (an empty text, 0, no value or a null pointer).
    class HTMLTOIP_API IpRecord
    {
    public:
        /// A null record.
        IpRecord() noexcept = default;

        /// True unless this is a null record.
        explicit operator bool() const noexcept { return Kind() != IpRecordKind::None; }

        /// The record's kind; IpRecordKind::None for a null record.
        [[nodiscard]] IpRecordKind Kind() const noexcept;

        /// The text of a paragraph (in IP inline markup), a heading or a list item.
        [[nodiscard]] const std::wstring& Text() const noexcept;

        /// A paragraph's horizontal alignment, when its style gives one.
        [[nodiscard]] std::optional<HorizontalAlignment> Alignment() const noexcept;

        /// A paragraph's width as its style gives it (px, % or a plain number), when it has one.
        [[nodiscard]] std::optional<double> Width() const noexcept;

        /// The unit of a paragraph's Width(); IpLengthUnit::Unknown for a
        /// document that kept no units, IpLengthUnit::Number when there is no width.
        [[nodiscard]] IpLengthUnit WidthUnit() const noexcept;

        /// A heading's level, 1 to 6.
        [[nodiscard]] int HeadingLevel() const noexcept;

        /// A list item's marker: "•" in an unordered list, "3." in an ordered one.
        [[nodiscard]] const std::wstring& ListMarker() const noexcept;

        /// A list item's nesting depth, 1 for a top-level list.
        [[nodiscard]] int ListDepth() const noexcept;

        /// The table, or null when this record is not one.
        [[nodiscard]] const IpTable* Table() const noexcept;

        /// The picture, or null when this record is not one.
        [[nodiscard]] const IpPicture* Picture() const noexcept;

        /// The formula, or null when this record is not one.
        [[nodiscard]] const IpLatexFormula* Formula() const noexcept;

    private:
        friend class IpSection;
        friend class IpHandleIterator<IpRecord>;
        IpRecord(const detail::Section* section, std::size_t index) noexcept : section(section), index(index) {}

        const detail::Section* section = nullptr;
        std::size_t index = 0;
    };

    /// One section of a document: what one conversion appended.
    class HTMLTOIP_API IpSection
    {
    public:
        /// A null section.
        IpSection() noexcept = default;

        /// True unless this is a null section.
        explicit operator bool() const noexcept { return Number() != 0; }

        /// The section's number: 1 for the first section of a document, 0 for a null section.
        [[nodiscard]] std::uint32_t Number() const noexcept;

        /// The name in the section's start record ("section_001", ...).
        [[nodiscard]] const std::wstring& Name() const noexcept;

        /// The name in the section's end record.
        [[nodiscard]] const std::wstring& EndName() const noexcept;

        /// How many content records the section holds (its start and end not counted).
        [[nodiscard]] std::size_t RecordCount() const noexcept;

        /// The record at index, in document order; a null record past the end.
        [[nodiscard]] IpRecord Record(std::size_t index) const noexcept;

        /// The records in document order, for a range-based for loop.
        [[nodiscard]] IpRange<IpHandleIterator<IpRecord>> Records() const noexcept;

    private:
        friend class IpDocument;
        friend class IpHandleIterator<IpSection>;
        IpSection(const IpDocument* document, std::size_t index) noexcept : document(document), index(index) {}
        const detail::Section* Resolve() const noexcept;

        const IpDocument* document = nullptr;
        std::size_t index = 0;
    };

    /// An IP document loaded for reading. Movable, not copyable. No operation throws.
    class HTMLTOIP_API IpDocument
    {
    public:
        /// An empty document with no sections.
        IpDocument() noexcept;
        /// Releases the document; its handles become invalid.
        ~IpDocument();
        /// Takes the loaded document over; other is left empty.
        IpDocument(IpDocument&& other) noexcept;
        /// Takes the loaded document over; other is left empty.
        IpDocument& operator=(IpDocument&& other) noexcept;
        IpDocument(const IpDocument&) = delete;
        IpDocument& operator=(const IpDocument&) = delete;

        /// Reads the IP document at path, replacing what this object held.
        /// Opens the file read-only and takes no lock; reads the sections
        /// that are complete at that moment. On failure the object is empty.
        [[nodiscard]] IpReadResult Load(const std::wstring& path) noexcept;

        /// The format version in the document's header; 0.0 when nothing is loaded.
        [[nodiscard]] IpFormatVersion FormatVersion() const noexcept;

        /// The document's persistent GUID as text ("0F3A...-..."); empty when nothing is loaded.
        [[nodiscard]] const std::wstring& DocumentGuid() const noexcept;

        /// How many sections were read.
        [[nodiscard]] std::size_t SectionCount() const noexcept;

        /// The section at index, in document order; a null section past the end.
        [[nodiscard]] IpSection Section(std::size_t index) const noexcept;

        /// The sections in document order, for a range-based for loop.
        [[nodiscard]] IpRange<IpHandleIterator<IpSection>> Sections() const noexcept;

        /// True when every byte of the file was read as part of a complete
        /// section; false when a frame in the middle was damaged (it is
        /// skipped, the sections after it are read), or a tail was torn by a
        /// crash, damaged, or is still being written by a converter
        /// appending at that moment.
        [[nodiscard]] bool IsIntact() const noexcept { return IntactSize() == FileSize() && DamagedBytes() == 0; }

        /// Bytes of damaged frames between intact ones, which were skipped.
        [[nodiscard]] std::uint64_t DamagedBytes() const noexcept;

        /// Bytes from the start of the file to the end of the last complete section.
        [[nodiscard]] std::uint64_t IntactSize() const noexcept;

        /// The file's size when it was read.
        [[nodiscard]] std::uint64_t FileSize() const noexcept;

    private:
        friend class IpSection;
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
