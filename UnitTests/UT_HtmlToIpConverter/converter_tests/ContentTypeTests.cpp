/*
 * Converts HTML of several content kinds into IP files: styled paragraphs, a table with caption,
 * head and body, mixed content, lists, headings and line breaks. It also converts two inputs one
 * after the other through one converter. Only the style case writes a style sheet and passes its
 * path to the converter; the others use an empty path. The one-shot cases go through
 * RunSingleConversion. The two cases written out in full create their inputs with WriteTestFile
 * and check results with IsErrorFree and file existence. They then remove their files on both the
 * normal and the exception path.
 */
#include "ContentTypeTests.h"

#include "converter_tests/ConversionTestSupport.h"
#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <filesystem>

namespace fs = std::filesystem;

CConvertHtmlWithCssStylesTest::CConvertHtmlWithCssStylesTest()
{
    InitTestDescription(*this, L"Convert HTML with CSS styles", L"HtmlToIpConverter");
}

void CConvertHtmlWithCssStylesTest::run()
{
    Assert* assert = getAssert();
    // All three files sit at TempPath locations, and all are removed on both paths.
    const fs::path htmlPath = TempPath(L"test_css_styles.html");
    const fs::path cssPath = TempPath(L"test_styles.css");
    const fs::path ipPath = TempPath(L"test_css_styles.ip");
    // Two class rules and a table rule; the HTML below uses both class names but contains no
    // table.
    WriteTestFile(cssPath, L".header { text-align: center; }\n.content { text-align: justify; }\ntable { width: 100%; }");
    WriteTestFile(htmlPath, L"<html><body><p class=\"header\">Centered Header</p>"
                            L"<p class=\"content\">Justified content text</p></body></html>");

    try
    {
        // The converter takes the style-sheet path at construction, so the file has to be written
        // before this line.
        HtmlToIp::HtmlToIpConverter converter(WidePathString(cssPath));
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        // Success is judged by IsErrorFree here, not by an empty result.
        assert->isTrue(IsErrorFree(result));
        assert->isTrue(fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
        // The converter still exists: it must not hold the style sheet open.
        fs::remove(cssPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove(cssPath);
        assert->fail(L"Exception during CSS styles test");
    }
}

CConvertHtmlWithComplexTableTest::CConvertHtmlWithComplexTableTest()
{
    InitTestDescription(*this, L"Convert HTML with complex table", L"HtmlToIpConverter");
}

void CConvertHtmlWithComplexTableTest::run()
{
    RunSingleConversion(*getAssert(),
                        {L"test_complex_table.html", L"test_complex_table.ip",
                         L"<html><body><table><caption>Test Table</caption>"
                         L"<thead><tr><th>Col 1</th><th>Col 2</th><th>Col 3</th></tr></thead>"
                         L"<tbody><tr><td>Data 1</td><td>Data 2</td><td>Data 3</td></tr>"
                         L"<tr><td>Row 2-1</td><td>Row 2-2</td><td>Row 2-3</td></tr>"
                         L"<tr><td>Row 3-1</td><td>Row 3-2</td><td>Row 3-3</td></tr></tbody>"
                         L"</table></body></html>",
                         true, L"Exception during complex table test"});
}

CConvertHtmlWithMixedContentTest::CConvertHtmlWithMixedContentTest()
{
    InitTestDescription(*this, L"Convert HTML with mixed content types", L"HtmlToIpConverter");
}

void CConvertHtmlWithMixedContentTest::run()
{
    RunSingleConversion(*getAssert(),
                        {L"test_mixed.html", L"test_mixed.ip",
                         L"<html><body><h1>Title</h1><p>Introduction paragraph with <b>bold</b> text.</p>"
                         L"<table><tr><th>Header</th></tr><tr><td>Cell</td></tr></table>"
                         L"<p>Conclusion paragraph.</p></body></html>",
                         true, L"Exception during mixed content test"});
}

CConvertHtmlWithListsTest::CConvertHtmlWithListsTest()
{
    InitTestDescription(*this, L"Convert HTML with lists", L"HtmlToIpConverter");
}

void CConvertHtmlWithListsTest::run()
{
    RunSingleConversion(*getAssert(),
                        {L"test_lists.html", L"test_lists.ip",
                         L"<html><body><ul><li>First item</li><li>Second item</li><li>Third item</li></ul>"
                         L"<ol><li>Numbered first</li><li>Numbered second</li></ol></body></html>",
                         true, L"Exception during lists test"});
}

CConvertHtmlWithHeadingsTest::CConvertHtmlWithHeadingsTest()
{
    InitTestDescription(*this, L"Convert HTML with headings", L"HtmlToIpConverter");
}

void CConvertHtmlWithHeadingsTest::run()
{
    RunSingleConversion(*getAssert(),
                        {L"test_headings.html", L"test_headings.ip",
                         L"<html><body><h1>Main Heading</h1><p>Content under h1</p>"
                         L"<h2>Sub Heading</h2><p>Content under h2</p>"
                         L"<h3>Sub-sub Heading</h3><p>Content under h3</p></body></html>",
                         true, L"Exception during headings test"});
}

CConvertHtmlWithLineBreaksTest::CConvertHtmlWithLineBreaksTest()
{
    InitTestDescription(*this, L"Convert HTML with line breaks", L"HtmlToIpConverter");
}

void CConvertHtmlWithLineBreaksTest::run()
{
    // Both the self-closing and the bare line-break element.
    RunSingleConversion(*getAssert(),
                        {L"test_linebreaks.html", L"test_linebreaks.ip",
                         L"<html><body><p>First line<br/>Second line<br/>Third line</p>"
                         L"<p>Another paragraph<br>with breaks</p></body></html>",
                         true, L"Exception during line breaks test"});
}

CConvertMultipleFilesSequentiallyTest::CConvertMultipleFilesSequentiallyTest()
{
    InitTestDescription(*this, L"Convert multiple files sequentially", L"HtmlToIpConverter");
}

void CConvertMultipleFilesSequentiallyTest::run()
{
    Assert* assert = getAssert();
    const fs::path firstHtmlPath = TempPath(L"test_seq1.html");
    const fs::path secondHtmlPath = TempPath(L"test_seq2.html");
    const fs::path firstIpPath = TempPath(L"test_seq1.ip");
    const fs::path secondIpPath = TempPath(L"test_seq2.ip");
    WriteTestFile(firstHtmlPath, L"<html><body><p>File 1</p></body></html>");
    WriteTestFile(secondHtmlPath, L"<html><body><p>File 2</p></body></html>");

    try
    {
        // One converter serves both conversions, each to its own output; the messages tell which
        // conversion failed.
        HtmlToIp::HtmlToIpConverter converter(L"");

        const std::wstring firstResult = converter.Convert(WidePathString(firstHtmlPath), WidePathString(firstIpPath));
        assert->isTrue(L"First conversion should succeed", IsErrorFree(firstResult));
        assert->isTrue(L"First IP file should exist", fs::exists(firstIpPath));

        const std::wstring secondResult = converter.Convert(WidePathString(secondHtmlPath), WidePathString(secondIpPath));
        assert->isTrue(L"Second conversion should succeed", IsErrorFree(secondResult));
        assert->isTrue(L"Second IP file should exist", fs::exists(secondIpPath));

        // Cleanup runs only after all four checks, and again in the handler, whichever way the try
        // ends.
        RemoveConversionFiles(firstHtmlPath, firstIpPath);
        RemoveConversionFiles(secondHtmlPath, secondIpPath);
    }
    catch (...)
    {
        RemoveConversionFiles(firstHtmlPath, firstIpPath);
        RemoveConversionFiles(secondHtmlPath, secondIpPath);
        assert->fail(L"Exception during sequential conversion test");
    }
}
