/*
 * Tests the plain content records of IpFileComponents by filling their public fields and reading
 * them back. The records covered are paragraphs, tables, LaTeX formulas, pictures, and section
 * starts and ends. Each record is also passed to IsIpContent as a pointer to its base type. Edge
 * inputs cover Unicode outside the basic plane, default empty fields, ten thousand characters of
 * text, a 5000-element picture source and a stored error message. No parsing or conversion runs;
 * the tests exercise storage only.
 */
#include "ContentStructureTests.h"

#include <HtmlToIp/IpFileComponents.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using HtmlToIp::IpContent;
using HtmlToIp::IpLatexFormula;
using HtmlToIp::IpParagraph;
using HtmlToIp::IpPicture;
using HtmlToIp::IpSectionEnd;
using HtmlToIp::IpSectionStart;
using HtmlToIp::IpTable;
using HtmlToIp::MetadataItem;

namespace
{
    // Compiles only for a kind that derives publicly from IpContent.
    bool IsIpContent(const IpContent* content)
    {
        // At run time this only rejects null; every caller passes the address of a local, so the
        // result is true whenever the call compiles.
        return content != nullptr;
    }
}

CIpParagraphStructureTest::CIpParagraphStructureTest()
{
    InitTestDescription(*this, L"IpParagraph data structure", L"IpFileComponents");
}

void CIpParagraphStructureTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // Czech letters, CJK and an emoji from outside the basic plane.
        const wchar_t* const unicodeText =
            L"Test paragraph with Unicode: \u010D\u0159\u017E\u00FD\u00E1\u00ED \u4F60\u597D \U0001F389";
        IpParagraph withText;
        withText.text = unicodeText;
        // The comparison uses the same literal, so losing the emoji shows up as a mismatch; where
        // wchar_t is 16 bits, that character is stored as a surrogate pair.
        asserts.isTrue(L"Should store text", withText.text == unicodeText);
        asserts.isTrue(L"Should be IpContent", IsIpContent(&withText));

        IpParagraph empty;
        // A default-constructed record holds empty text without any setup.
        asserts.isTrue(L"Should allow empty text", empty.text.empty());

        IpParagraph longText;
        {
            std::wstring tenThousand(10000, L'x');
            // The string is moved in from an inner scope, so the check below reads the record's
            // own string after the source has gone.
            longText.text = std::move(tenThousand);
        }
        // 10000 is the count passed to the std::wstring fill constructor above.
        asserts.isTrue(L"Should handle long text", longText.text.length() == 10000);
    }
    catch (...)
    {
        asserts.fail(L"Exception in IpParagraph structure test");
    }
}

CIpTableStructureTest::CIpTableStructureTest()
{
    InitTestDescription(*this, L"IpTable data structure", L"IpFileComponents");
}

void CIpTableStructureTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        IpTable table;
        table.title = L"Test Table";
        table.html = L"<table>...</table>";
        // The header is one string with '|' between cells, while the rows are vectors of separate
        // cells.
        table.header = L"Header 1|Header 2";

        std::vector<std::wstring> firstRow;
        firstRow.push_back(L"Data 1");
        firstRow.push_back(L"Data 2");
        firstRow.push_back(L"Data 3");
        table.rows.push_back(firstRow);

        std::vector<std::wstring> secondRow;
        secondRow.push_back(L"Data 4");
        secondRow.push_back(L"Data 5");
        // The rows have different lengths, three cells and then two, and the record stores them
        // without requiring equal widths.
        table.rows.push_back(secondRow);

        asserts.isTrue(L"Should store title", table.title == L"Test Table");
        asserts.isTrue(L"Should have header", table.header == L"Header 1|Header 2");
        asserts.isTrue(L"Should have 2 data rows", table.rows.size() == 2);
        // The size test comes first, so && skips rows[0] when there are fewer rows.
        asserts.isTrue(L"Should have 3 cells in row 1", table.rows.size() > 0 && table.rows[0].size() == 3);
        asserts.isTrue(L"Should have 2 cells in row 2", table.rows.size() > 1 && table.rows[1].size() == 2);
        asserts.isTrue(L"Should be IpContent", IsIpContent(&table));
    }
    catch (...)
    {
        asserts.fail(L"Exception in IpTable structure test");
    }
}

CIpLatexFormulaStructureTest::CIpLatexFormulaStructureTest()
{
    InitTestDescription(*this, L"IpLatexFormula data structure", L"IpFileComponents");
}

void CIpLatexFormulaStructureTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        IpLatexFormula formula;
        formula.formula = L"E = mc^2";
        formula.tag = L"eq:einstein";

        MetadataItem item;
        item.field1 = L"E";
        item.field2 = L"energy";
        item.field3 = L"J";
        item.field4 = L"force";
        // One metadata item is added by push_back; only the count is checked afterwards.
        formula.metadata.push_back(item);

        asserts.isTrue(L"Should store formula", formula.formula == L"E = mc^2");
        asserts.isTrue(L"Should have metadata", formula.metadata.size() == 1);
        asserts.isTrue(L"Should store tag", formula.tag == L"eq:einstein");
        asserts.isTrue(L"Should be IpContent", IsIpContent(&formula));

        IpLatexFormula empty;
        asserts.isTrue(L"Should allow empty formula", empty.formula.empty());

        IpLatexFormula complex;
        // The doubled backslashes in the C++ literal become single backslashes in the stored
        // LaTeX.
        complex.formula = L"\\int_{-\\infty}^{\\infty} e^{-x^2} dx = \\sqrt{\\pi}";
        asserts.isTrue(L"Should handle complex LaTeX", complex.formula.length() != 0);
    }
    catch (...)
    {
        asserts.fail(L"Exception in IpLatexFormula structure test");
    }
}

CIpPictureStructureTest::CIpPictureStructureTest()
{
    InitTestDescription(*this, L"IpPicture data structure", L"IpFileComponents");
}

void CIpPictureStructureTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        IpPicture picture;
        // The first four bytes of a PNG signature.
        picture.source = {0x89, 'P', 'N', 'G'};
        picture.title = L"Test Image";
        picture.errorMessage = L"";
        // The brace list above stores four elements, giving size 4.
        asserts.isTrue(L"Should store source", picture.source.size() == 4);
        asserts.isTrue(L"Should store title", picture.title == L"Test Image");
        asserts.isTrue(L"Should store error message", picture.errorMessage.empty());
        asserts.isTrue(L"Should be IpContent", IsIpContent(&picture));

        // A failed picture leaves source untouched and sets only the error message.
        IpPicture failed;
        failed.errorMessage = L"Failed to convert SVG";
        asserts.isTrue(L"Should store error", failed.errorMessage == L"Failed to convert SVG");

        IpPicture large;
        // resize fills all 5000 new elements with the value 255.
        large.source.resize(5000, 255);
        asserts.isTrue(L"Should handle large source", large.source.size() == 5000);
    }
    catch (...)
    {
        asserts.fail(L"Exception in IpPicture structure test");
    }
}

CIpSectionStructureTest::CIpSectionStructureTest()
{
    InitTestDescription(*this, L"IpSection data structures", L"IpFileComponents");
}

void CIpSectionStructureTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        IpSectionStart start;
        start.name = L"section_001";
        asserts.isTrue(L"Should store section name", start.name == L"section_001");
        asserts.isTrue(L"Should be IpContent", IsIpContent(&start));

        // The end record takes the same name as the start; for the end, only the base conversion
        // is checked.
        IpSectionEnd end;
        end.name = L"section_001";
        asserts.isTrue(L"Should be IpContent", IsIpContent(&end));

        // Czech letters in a section name, compared against the same literal.
        const wchar_t* const czechName = L"sekce_\u010D\u00EDslo_1";
        IpSectionStart czech;
        czech.name = czechName;
        asserts.isTrue(L"Should handle Unicode in section name", czech.name == czechName);
    }
    catch (...)
    {
        asserts.fail(L"Exception in IpSection structure test");
    }
}
