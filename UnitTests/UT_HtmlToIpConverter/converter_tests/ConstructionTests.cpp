/*
 * Checks that the converter can be built with an empty or a relative style-sheet path, that
 * WriteEmptyIPs and Convert produce their output file, and how Convert copes with various HTML
 * bodies and a missing input. The hand-written cases create their inputs and call the converter
 * inside a try. They then assert on the returned text and on the output file's existence, and
 * delete their files in both the normal and the catch path. The one-shot HTML cases pass their
 * data to RunSingleConversion instead. Every run() reports through the Assert from getAssert(),
 * which is dereferenced and so must be set before run() is called.
 */
#include "ConstructionTests.h"

#include "converter_tests/ConversionTestSupport.h"
#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
    // Shared by the WriteEmptyIPs and the valid-HTML cases; each removes it again.
    const wchar_t* const kScratchDirectoryName = L"HtmlToIpConverter_UT";
}

CConstructorDefaultTest::CConstructorDefaultTest()
{
    InitTestDescription(*this, L"Constructor with default CSS path", L"HtmlToIpConverter");
}

void CConstructorDefaultTest::run()
{
    Assert* assert = getAssert();
    try
    {
        // An empty style-sheet path; the case passes if construction does not throw.
        HtmlToIp::HtmlToIpConverter converter(L"");
        // An unconditional passing check: the real test is that the constructor above returned.
        assert->isTrue(true);
    }
    catch (...)
    {
        assert->fail(L"Constructor with default CSS path failed");
    }
}

CConstructorWithCssTest::CConstructorWithCssTest()
{
    InitTestDescription(*this, L"Constructor with CSS path", L"HtmlToIpConverter");
}

void CConstructorWithCssTest::run()
{
    Assert* assert = getAssert();
    try
    {
        // A relative path to a style sheet that is never created.
        HtmlToIp::HtmlToIpConverter converter(L"test.css");
        assert->isTrue(true);
    }
    catch (...)
    {
        assert->fail(L"Constructor with CSS path failed");
    }
}

CWriteEmptyIPsTest::CWriteEmptyIPsTest()
{
    InitTestDescription(*this, L"WriteEmptyIPs creates file", L"HtmlToIpConverter");
}

void CWriteEmptyIPsTest::run()
{
    Assert* assert = getAssert();
    // The framework is only checked for presence, never used; without it the case fails instead of
    // running.
    if (getFramework() == nullptr)
    {
        assert->fail(L"Framework not available");
        return;
    }

    // create_directories succeeds when the directory already exists; a failure here throws outside
    // the guarded region and reaches the runner.
    const fs::path scratchDirectory = TempPath(kScratchDirectoryName);
    fs::create_directories(scratchDirectory);
    const fs::path ipPath = scratchDirectory / L"test.ip";

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        // The return value is discarded: only the file's existence is checked.
        static_cast<void>(converter.WriteEmptyIPs(WidePathString(ipPath)));
        assert->isTrue(L"IP file should exist", fs::exists(ipPath));
        fs::remove_all(scratchDirectory);
    }
    catch (...)
    {
        fs::remove_all(scratchDirectory);
        assert->fail(L"WriteEmptyIPs failed with exception");
    }
}

CConvertValidHtmlTest::CConvertValidHtmlTest()
{
    InitTestDescription(*this, L"Convert valid HTML", L"HtmlToIpConverter");
}

void CConvertValidHtmlTest::run()
{
    Assert* assert = getAssert();
    if (getFramework() == nullptr)
    {
        assert->fail(L"Framework not available");
        return;
    }

    const fs::path scratchDirectory = TempPath(kScratchDirectoryName);
    fs::create_directories(scratchDirectory);
    // Both files live in the scratch directory, so one remove_all clears them.
    const fs::path htmlPath = scratchDirectory / L"test.html";
    const fs::path ipPath = scratchDirectory / L"output.ip";

    try
    {
        // Written in place, the way WriteTestFile does it; the closed stream
        // stays in scope to the end of the region.
        std::wofstream htmlFile(htmlPath, std::ios::out);
        // Plain ASCII text, so under the default C locale the wide stream writes it byte for byte.
        htmlFile << L"<html><body><p>Test content</p></body></html>";
        // Closing flushes the text to disk before the converter opens the file; otherwise the
        // converter could read it empty.
        htmlFile.close();

        HtmlToIp::HtmlToIpConverter converter(L"");
        // Both paths are handed over as wide strings from WidePathString.
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        // Here a warning is not good enough: the text must be empty.
        assert->isTrue(L"Convert should succeed (empty error message)", result.empty());
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));
        fs::remove_all(scratchDirectory);
    }
    catch (...)
    {
        fs::remove_all(scratchDirectory);
        assert->fail(L"Convert failed with exception");
    }
}

CConvertHtmlWithParagraphsTest::CConvertHtmlWithParagraphsTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithParagraphsTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithParagraphsTest::run()
{
    // The aggregate gives the input name, the output name, the HTML body, a flag and a failure
    // message. The flag is true here and in most cases, and false for the image, empty and
    // malformed inputs.
    RunSingleConversion(*getAssert(),
                        {L"test_paragraphs.html", L"test_paragraphs.ip",
                         L"<html><body><p>First paragraph</p><p>Second paragraph</p>"
                         L"<p>Third paragraph with <b>bold</b> text</p></body></html>",
                         true, L"Exception during HTML paragraph conversion"});
}

CConvertHtmlWithTablesTest::CConvertHtmlWithTablesTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithTablesTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithTablesTest::run()
{
    RunSingleConversion(*getAssert(),
                        {L"test_tables.html", L"test_tables.ip",
                         L"<html><body><table><tr><th>Header 1</th><th>Header 2</th></tr>"
                         L"<tr><td>Cell 1</td><td>Cell 2</td></tr><tr><td>Cell 3</td><td>Cell 4</td></tr>"
                         L"</table></body></html>",
                         true, L"Exception during HTML table conversion"});
}

CConvertHtmlWithImagesTest::CConvertHtmlWithImagesTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithImagesTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithImagesTest::run()
{
    // An empty SVG element of width 1 and height 1, Base64-encoded.
    const std::wstring dataUrl = L"data:image/svg+xml;base64,PHN2ZyB3aWR0aD0iMSIgaGVpZ2h0PSIxIj48L3N2Zz4=";
    // The data URL goes inside the quoted src attribute, with alt text set as well.
    const std::wstring html = std::wstring(L"<html><body><p>Text before image</p><img src=\"") + dataUrl +
                              L"\" alt=\"Test image\"/><p>Text after image</p></body></html>";
    RunSingleConversion(*getAssert(), {L"test_images.html", L"test_images.ip", html, false,
                                       L"Exception during HTML image conversion"});
}

CConvertHtmlSpecialCharsTest::CConvertHtmlSpecialCharsTest()
{
    InitTestDescription(*this, L"CConvertHtmlSpecialCharsTest", L"HtmlToIpConverter");
}

void CConvertHtmlSpecialCharsTest::run()
{
    // Named entities for markup characters, legal symbols, Greek letters and math operators.
    RunSingleConversion(*getAssert(),
                        {L"test_special.html", L"test_special.ip",
                         L"<html><body><p>&lt;Tag&gt; &amp; &quot;Quotes&quot;</p>"
                         L"<p>&copy; 2024 &reg; &trade;</p>"
                         L"<p>Math: &alpha; &beta; &gamma; &sum; &int;</p></body></html>",
                         true, L"Exception during HTML special character conversion"});
}

CConvertHtmlNestedElementsTest::CConvertHtmlNestedElementsTest()
{
    InitTestDescription(*this, L"CConvertHtmlNestedElementsTest", L"HtmlToIpConverter");
}

void CConvertHtmlNestedElementsTest::run()
{
    RunSingleConversion(*getAssert(),
                        {L"test_nested.html", L"test_nested.ip",
                         L"<html><body><div>  <p>Outer paragraph</p>  <div>    "
                         L"<p>Inner paragraph with <b>bold <i>and italic</i></b></p>    <ul>      "
                         L"<li>List item 1</li>      <li>List item 2</li>    </ul>  </div></div></body></html>",
                         true, L"Exception during nested HTML conversion"});
}

CConvertEmptyHtmlTest::CConvertEmptyHtmlTest()
{
    InitTestDescription(*this, L"CConvertEmptyHtmlTest", L"HtmlToIpConverter");
}

void CConvertEmptyHtmlTest::run()
{
    // An html and a body element with nothing inside.
    RunSingleConversion(*getAssert(), {L"test_empty.html", L"test_empty.ip", L"<html><body></body></html>", false,
                                       L"Exception during empty HTML conversion"});
}

CConvertMalformedHtmlTest::CConvertMalformedHtmlTest()
{
    InitTestDescription(*this, L"CConvertMalformedHtmlTest", L"HtmlToIpConverter");
}

void CConvertMalformedHtmlTest::run()
{
    // The paragraph, division and bold elements are never closed; only body and html end properly.
    RunSingleConversion(*getAssert(),
                        {L"test_malformed.html", L"test_malformed.ip",
                         L"<html><body><p>Paragraph without closing tag<div>Div without closing"
                         L"<b>Bold without closing</body></html>",
                         false, L"Exception during malformed HTML conversion"});
}

CConvertHtmlWithLatexTest::CConvertHtmlWithLatexTest()
{
    InitTestDescription(*this, L"CConvertHtmlWithLatexTest", L"HtmlToIpConverter");
}

void CConvertHtmlWithLatexTest::run()
{
    // The escaped backslash puts \frac{a}{b} into the HTML; both formulas sit in spans of class
    // latex.
    RunSingleConversion(*getAssert(),
                        {L"test_latex.html", L"test_latex.ip",
                         L"<html><body><p>Equation: <span class=\"latex\">E = mc^2</span></p>"
                         L"<p>Another: <span class=\"latex\">\\frac{a}{b}</span></p></body></html>",
                         true, L"Exception during LaTeX HTML conversion"});
}

CConvertMultipleSectionsTest::CConvertMultipleSectionsTest()
{
    InitTestDescription(*this, L"CConvertMultipleSectionsTest", L"HtmlToIpConverter");
}

void CConvertMultipleSectionsTest::run()
{
    Assert* assert = getAssert();
    // These paths come from TempPath directly, outside the scratch directory used by the cases
    // above.
    const fs::path htmlPath = TempPath(L"test_sections.html");
    const fs::path ipPath = TempPath(L"test_sections.ip");
    WriteTestFile(htmlPath, L"<html><body><p>Content for section</p></body></html>");

    try
    {
        // One converter appends three times to the same IP file.
        HtmlToIp::HtmlToIpConverter converter(L"");
        // Each call uses the same output path, and every result must pass IsErrorFree; a failing
        // call shows as its own failed check.
        for (int conversion = 0; conversion < 3; ++conversion)
        {
            const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
            assert->isTrue(IsErrorFree(result));
        }
        // Only existence is checked, not how many sections the file holds.
        assert->isTrue(fs::exists(ipPath));
        // Cleanup comes after every check and again in the handler, so it runs whether or not an
        // exception occurs.
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during multiple section conversion");
    }
}

CConvertFileNotFoundTest::CConvertFileNotFoundTest()
{
    InitTestDescription(*this, L"CConvertFileNotFoundTest", L"HtmlToIpConverter");
}

void CConvertFileNotFoundTest::run()
{
    // No guarded region: an exception from the library reaches the runner.
    Assert* assert = getAssert();
    HtmlToIp::HtmlToIpConverter converter(L"");
    // A Windows drive path in a directory the test expects to be absent.
    const std::wstring result = converter.Convert(L"C:\\NonExistent\\File.html", L"C:\\NonExistent\\Output.ip");
    // Either an error marker found by ContainsError or the text Could not open in the result is
    // enough to pass.
    assert->isTrue(ContainsError(result) || result.find(L"Could not open") != std::wstring::npos);
}
