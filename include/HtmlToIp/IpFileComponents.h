#pragma once
/// @file
/// The content records of an IP document. Plain values: every field is public,
/// every member is defined here.

#include <cstdint>
#include <string>
#include <vector>

namespace HtmlToIp
{
    /// Common base of every content kind, so that a document can hold them in
    /// one sequence and delete any of them through a base pointer.
    class IpContent
    {
    public:
        IpContent() = default; ///< An empty record with its defaults.
        /// Destroys the record; any kind can be deleted through a base pointer.
        virtual ~IpContent() {}
        // Declared because the destructor is: without them a record is copied
        // where it could be moved, strings and all.
        IpContent(const IpContent&) = default; ///< Copies every field.
        IpContent(IpContent&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpContent& operator=(const IpContent&) = default; ///< Copies every field.
        IpContent& operator=(IpContent&&) noexcept = default; ///< Takes the fields over, buffers and all.
    };

    /// A paragraph of text.
    class IpParagraph : public IpContent
    {
    public:
        IpParagraph() = default; ///< An empty record with its defaults.
        ~IpParagraph() override {}
        IpParagraph(const IpParagraph&) = default; ///< Copies every field.
        IpParagraph(IpParagraph&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpParagraph& operator=(const IpParagraph&) = default; ///< Copies every field.
        IpParagraph& operator=(IpParagraph&&) noexcept = default; ///< Takes the fields over, buffers and all.

        /// The text, in the inline markup of IP text (docs/ip-text-markup.md).
        std::wstring text;
    };

    /// A table (docs/tables.md).
    class IpTable : public IpContent
    {
    public:
        IpTable() = default; ///< An empty record with its defaults.
        ~IpTable() override {}
        IpTable(const IpTable&) = default; ///< Copies every field.
        IpTable(IpTable&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpTable& operator=(const IpTable&) = default; ///< Copies every field.
        IpTable& operator=(IpTable&&) noexcept = default; ///< Takes the fields over, buffers and all.

        /// The caption's text, or "Table".
        std::wstring title = L"Table";
        /// Header cells in IP text, joined by '|'.
        std::wstring header;
        /// One entry per body row, one string of IP text per cell; rows may differ in length.
        std::vector<std::vector<std::wstring>> rows;
        /// The table's own markup, as HTML.
        std::wstring html;
    };

    /// A picture (docs/pictures.md).
    class IpPicture : public IpContent
    {
    public:
        IpPicture() = default; ///< An empty record with its defaults.
        ~IpPicture() override {}
        IpPicture(const IpPicture&) = default; ///< Copies every field.
        IpPicture(IpPicture&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpPicture& operator=(const IpPicture&) = default; ///< Copies every field.
        IpPicture& operator=(IpPicture&&) noexcept = default; ///< Takes the fields over, buffers and all.

        /// The encoded picture (PNG, JPEG or GIF bytes); empty when errorMessage is set.
        std::vector<std::uint8_t> source;
        /// "Picture", or in a converted document the element's alt or title text.
        std::wstring title = L"Picture";
        /// Why the picture could not be decoded; empty when it was.
        std::wstring errorMessage;
    };

    /// One metadata record of a formula; see docs/latex-tags.md for the fields.
    struct MetadataItem
    {
        std::wstring field1; ///< The quantity type of a unit tag ("Length").
        std::wstring field2; ///< The unit its value is given in ("mm").
        std::wstring field3; ///< Its value; empty when the tag has none.
        std::wstring field4; ///< The display text the reference replaced; empty when there was none.
    };

    /// A LaTeX formula (docs/latex-tags.md).
    class IpLatexFormula : public IpContent
    {
    public:
        IpLatexFormula() = default; ///< An empty record with its defaults.
        ~IpLatexFormula() override {}
        IpLatexFormula(const IpLatexFormula&) = default; ///< Copies every field.
        IpLatexFormula(IpLatexFormula&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpLatexFormula& operator=(const IpLatexFormula&) = default; ///< Copies every field.
        IpLatexFormula& operator=(IpLatexFormula&&) noexcept = default; ///< Takes the fields over, buffers and all.

        /// The LaTeX text, metadata tags replaced by references.
        std::wstring formula;
        /// One item for each unit tag, in the order of the tags.
        std::vector<MetadataItem> metadata;
        /// The argument of the formula's first \\label or \\tag; empty when it has none.
        std::wstring tag;
    };

    /// The start of a section.
    class IpSectionStart : public IpContent
    {
    public:
        IpSectionStart() = default; ///< An empty record with its defaults.
        ~IpSectionStart() override {}
        IpSectionStart(const IpSectionStart&) = default; ///< Copies every field.
        IpSectionStart(IpSectionStart&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpSectionStart& operator=(const IpSectionStart&) = default; ///< Copies every field.
        IpSectionStart& operator=(IpSectionStart&&) noexcept = default; ///< Takes the fields over, buffers and all.

        /// The section's name ("section_001", ...).
        std::wstring name;
    };

    /// The end of a section.
    class IpSectionEnd : public IpContent
    {
    public:
        IpSectionEnd() = default; ///< An empty record with its defaults.
        ~IpSectionEnd() override {}
        IpSectionEnd(const IpSectionEnd&) = default; ///< Copies every field.
        IpSectionEnd(IpSectionEnd&&) noexcept = default; ///< Takes the fields over, buffers and all.
        IpSectionEnd& operator=(const IpSectionEnd&) = default; ///< Copies every field.
        IpSectionEnd& operator=(IpSectionEnd&&) noexcept = default; ///< Takes the fields over, buffers and all.

        /// The section's name, as in its start.
        std::wstring name;
    };
}
