#pragma once
// The content records of an IP document. Plain values: every field is public,
// every member is defined here.

#include <cstdint>
#include <string>
#include <vector>

namespace HtmlToIp
{
    // Common base of every content kind, so that a document can hold them in
    // one sequence and delete any of them through a base pointer.
    class IpContent
    {
    public:
        virtual ~IpContent() {}
    };

    // A paragraph of text in the inline markup of IP text (see docs/ip-text-markup.md).
    class IpParagraph : public IpContent
    {
    public:
        ~IpParagraph() override {}

        std::wstring text;
    };

    class IpTable : public IpContent
    {
    public:
        ~IpTable() override {}

        std::wstring title = L"Table";
        // Header cells joined by '|'.
        std::wstring header;
        // One entry per body row, one string per cell; rows may differ in length.
        std::vector<std::vector<std::wstring>> rows;
        // The table's own markup.
        std::wstring html;
    };

    class IpPicture : public IpContent
    {
    public:
        ~IpPicture() override {}

        // The encoded picture (PNG, JPEG or GIF bytes); empty when errorMessage is set.
        std::vector<std::uint8_t> source;
        std::wstring title = L"Picture";
        std::wstring errorMessage;
    };

    // One metadata record of a formula; see docs/latex-tags.md for the fields.
    struct MetadataItem
    {
        std::wstring field1;
        std::wstring field2;
        std::wstring field3;
        std::wstring field4;
    };

    class IpLatexFormula : public IpContent
    {
    public:
        ~IpLatexFormula() override {}

        std::wstring formula;
        std::vector<MetadataItem> metadata;
        std::wstring tag;
    };

    class IpSectionStart : public IpContent
    {
    public:
        ~IpSectionStart() override {}

        std::wstring name;
    };

    class IpSectionEnd : public IpContent
    {
    public:
        ~IpSectionEnd() override {}

        std::wstring name;
    };
}
