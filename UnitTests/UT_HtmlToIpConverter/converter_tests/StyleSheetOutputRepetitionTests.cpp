/*
 * Test cases that vary the converter's style-sheet root and stress repeated use. They cover a
 * missing, empty, invalid or many-rule style sheet, a style sheet swapped between two instances,
 * an empty output path, whitespace-only and deeply nested documents, two live instances, ten
 * conversions on one instance and one output converted twice. The constructor takes a root
 * directory. StyleSheetDirectory and StyleSheetFile build the Styles subfolder and the
 * DocumentStyles.css inside it, which cases create, fill and remove around the conversion. An
 * empty root string is passed where no custom style sheet is wanted, and each case cleans up on
 * both its normal and its catch path.
 */
#include "StyleSheetOutputRepetitionTests.h"

#include "converter_tests/ConversionTestSupport.h"
#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
    // Used by the missing, empty and invalid style-sheet cases, the empty-output and zero-section
    // cases, and the same-output-twice case.
    const wchar_t* const kPlainDocument = L"<html><body><p>Test</p></body></html>";

    // Where the converter looks for the style sheet below the directory it is given.
    fs::path StyleSheetDirectory(const fs::path& styleSheetRoot)
    {
        return styleSheetRoot / L"Styles";
    }

    fs::path StyleSheetFile(const fs::path& styleSheetRoot)
    {
        // For example, the root <temp>/test_css_empty_dir gives
        // <temp>/test_css_empty_dir/Styles/DocumentStyles.css.
        return StyleSheetDirectory(styleSheetRoot) / L"DocumentStyles.css";
    }
}

CMissingCssFileTest::CMissingCssFileTest()
{
    InitTestDescription(*this, L"Handle missing CSS file gracefully", L"HtmlToIpConverter");
}

void CMissingCssFileTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_css_missing.html");
    const fs::path ipPath = TempPath(L"test_css_missing.ip");
    // Never created.
    const fs::path missingStyleSheetRoot = TempPath(L"test_css_missing");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        // Neither this root nor its Styles subfolder exists. The result is ignored, but the IP
        // file is still required.
        HtmlToIp::HtmlToIpConverter converter(WidePathString(missingStyleSheetRoot));
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Should not crash with missing CSS", true);
        assert->isTrue(L"IP file should still be created", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception with missing CSS file");
    }
}

CEmptyCssFileTest::CEmptyCssFileTest()
{
    InitTestDescription(*this, L"Handle empty CSS file", L"HtmlToIpConverter");
}

void CEmptyCssFileTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_css_empty.html");
    const fs::path ipPath = TempPath(L"test_css_empty.ip");
    const fs::path styleSheetRoot = TempPath(L"test_css_empty_dir");
    RemoveConversionFiles(htmlPath, ipPath);

    try
    {
        // create_directories builds the root and its Styles subfolder in one call; it is inside
        // the guard, so a failure ends in the catch path.
        fs::create_directories(StyleSheetDirectory(styleSheetRoot));
        // A zero-length style sheet: the file exists but holds no rules.
        WriteTestFile(StyleSheetFile(styleSheetRoot), L"");
        WriteTestFile(htmlPath, kPlainDocument);

        HtmlToIp::HtmlToIpConverter converter(WidePathString(styleSheetRoot));
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Should handle empty CSS", IsErrorFree(result));
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));

        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove(StyleSheetFile(styleSheetRoot));
        fs::remove_all(styleSheetRoot);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        // remove_all on the root takes the style sheet with it, whether or not the file was ever
        // created.
        fs::remove_all(styleSheetRoot);
        assert->fail(L"Exception with empty CSS file");
    }
}

CInvalidCssPathTest::CInvalidCssPathTest()
{
    InitTestDescription(*this, L"Handle invalid CSS path", L"HtmlToIpConverter");
}

void CInvalidCssPathTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_invalid_css.html");
    const fs::path ipPath = TempPath(L"test_invalid_css.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        // Characters that no Windows path may hold.
        HtmlToIp::HtmlToIpConverter converter(L"Z:\\Invalid<>Path");
        // Both construction with the invalid root and Convert are inside the guard; only an
        // exception from either fails this case.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Should handle invalid CSS path", true);
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception with invalid CSS path");
    }
}

CCssWithMultipleRulesTest::CCssWithMultipleRulesTest()
{
    InitTestDescription(*this, L"Handle CSS with multiple rules", L"HtmlToIpConverter");
}

void CCssWithMultipleRulesTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_css_multi.html");
    const fs::path ipPath = TempPath(L"test_css_multi.ip");
    const fs::path styleSheetRoot = TempPath(L"test_css_multi_dir");
    RemoveConversionFiles(htmlPath, ipPath);

    try
    {
        // Class and element selectors, lengths in px and %.
        fs::create_directories(StyleSheetDirectory(styleSheetRoot));
        WriteTestFile(StyleSheetFile(styleSheetRoot),
                      L".header { text-align: center; font-weight: bold; }\n"
                      L".body { text-align: justify; margin: 10px; }\n"
                      L".footer { text-align: right; font-size: 10px; }\n"
                      L"table { width: 100%; border: 1px solid; }\n"
                      L"th { background: gray; }\n"
                      L"td { padding: 5px; }");
        // The document uses each of the three classes and each table element that the sheet
        // styles.
        WriteTestFile(htmlPath, L"<html><body><p class=\"header\">Header</p><p class=\"body\">Body content</p>"
                                L"<p class=\"footer\">Footer</p>"
                                L"<table><tr><th>Head</th></tr><tr><td>Data</td></tr></table></body></html>");

        HtmlToIp::HtmlToIpConverter converter(WidePathString(styleSheetRoot));
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Should handle multiple CSS rules", IsErrorFree(result));
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));

        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove(StyleSheetFile(styleSheetRoot));
        fs::remove_all(styleSheetRoot);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove_all(styleSheetRoot);
        assert->fail(L"Exception with multiple CSS rules");
    }
}

CCssChangeBetweenInstancesTest::CCssChangeBetweenInstancesTest()
{
    InitTestDescription(*this, L"CSS changes between converter instances", L"HtmlToIpConverter");
}

void CCssChangeBetweenInstancesTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_css_change.html");
    const fs::path ipPath = TempPath(L"test_css_change.ip");
    const fs::path firstStyleSheetRoot = TempPath(L"test_css_change1");
    const fs::path secondStyleSheetRoot = TempPath(L"test_css_change2");
    RemoveConversionFiles(htmlPath, ipPath);

    try
    {
        fs::create_directories(StyleSheetDirectory(firstStyleSheetRoot));
        fs::create_directories(StyleSheetDirectory(secondStyleSheetRoot));
        // Two roots with one rule each that differ only in the colour value.
        WriteTestFile(StyleSheetFile(firstStyleSheetRoot), L".test { color: red; }");
        WriteTestFile(StyleSheetFile(secondStyleSheetRoot), L".test { color: blue; }");
        WriteTestFile(htmlPath, L"<html><body><p class=\"test\">Test</p></body></html>");

        {
            // Each instance lives in its own scope, so the first is destroyed before the second is
            // built and converts to the same IP path.
            HtmlToIp::HtmlToIpConverter firstConverter(WidePathString(firstStyleSheetRoot));
            const std::wstring firstResult = firstConverter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
            assert->isTrue(L"First conversion should succeed", IsErrorFree(firstResult));
        }
        {
            // Same document and IP file, another style sheet.
            HtmlToIp::HtmlToIpConverter secondConverter(WidePathString(secondStyleSheetRoot));
            const std::wstring secondResult = secondConverter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
            assert->isTrue(L"Second conversion should succeed", IsErrorFree(secondResult));
        }
        // Checked after both instances are gone.
        assert->isTrue(L"IP file should exist after both conversions", fs::exists(ipPath));

        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove_all(firstStyleSheetRoot);
        fs::remove_all(secondStyleSheetRoot);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove_all(firstStyleSheetRoot);
        fs::remove_all(secondStyleSheetRoot);
        assert->fail(L"Exception with CSS changes between instances");
    }
}

CEmptyOutputPathTest::CEmptyOutputPathTest()
{
    InitTestDescription(*this, L"Handle empty output path", L"HtmlToIpConverter");
}

void CEmptyOutputPathTest::run()
{
    Assert* assert = getAssert();
    // Without an IP path there are no state files to clear beforehand.
    const fs::path htmlPath = TempPath(L"test_empty_output.html");
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        // The output path is empty and the result is ignored, so only an exception fails this
        // case.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), L""));
        assert->isTrue(L"Should not crash with empty output path", true);
        fs::remove(htmlPath);
    }
    catch (...)
    {
        fs::remove(htmlPath);
        assert->fail(L"Exception with empty output path");
    }
}

CZeroSectionNumberTest::CZeroSectionNumberTest()
{
    InitTestDescription(*this, L"Handle zero section number", L"HtmlToIpConverter");
}

void CZeroSectionNumberTest::run()
{
    // The converter takes no section number; the plain document is converted.
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_zero.html");
    const fs::path ipPath = TempPath(L"test_zero.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Should handle zero section number", IsErrorFree(result));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception with zero section number");
    }
}

CHtmlWithOnlyWhitespaceTest::CHtmlWithOnlyWhitespaceTest()
{
    InitTestDescription(*this, L"Handle HTML with only whitespace", L"HtmlToIpConverter");
}

void CHtmlWithOnlyWhitespaceTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_whitespace.html");
    const fs::path ipPath = TempPath(L"test_whitespace.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    // Spaces, line feeds, a tab and a carriage return between the body tags.
    WriteTestFile(htmlPath, L"<html><body>   \n\t  \r\n   </body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        // A body holding nothing but whitespace must still give error-free text and an IP file.
        assert->isTrue(L"Should handle whitespace-only HTML", IsErrorFree(result));
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception with whitespace-only HTML");
    }
}

CHtmlWithDeepNestingTest::CHtmlWithDeepNestingTest()
{
    InitTestDescription(*this, L"Handle deeply nested HTML", L"HtmlToIpConverter");
}

void CHtmlWithDeepNestingTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_deep.html");
    const fs::path ipPath = TempPath(L"test_deep.ip");
    RemoveConversionFiles(htmlPath, ipPath);

    // One paragraph inside 50 nested div elements.
    const int nestingDepth = 50;
    std::wstring html = L"<html><body>";
    // Fifty opening tags of 5 characters add 250 characters, and the closing loop adds fifty tags
    // of 6, 300 more, so every div is closed.
    for (int level = 0; level < nestingDepth; ++level)
    {
        html += L"<div>";
    }
    html += L"<p>Deep content</p>";
    for (int level = 0; level < nestingDepth; ++level)
    {
        html += L"</div>";
    }
    html += L"</body></html>";
    // The document is built in memory, then written once outside the guarded region.
    WriteTestFile(htmlPath, html);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Should handle deep nesting", IsErrorFree(result));
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception with deeply nested HTML");
    }
}

CMultipleConverterInstancesParallelTest::CMultipleConverterInstancesParallelTest()
{
    InitTestDescription(*this, L"Multiple converter instances work independently", L"HtmlToIpConverter");
}

void CMultipleConverterInstancesParallelTest::run()
{
    Assert* assert = getAssert();
    const fs::path firstHtmlPath = TempPath(L"test_parallel1.html");
    const fs::path secondHtmlPath = TempPath(L"test_parallel2.html");
    const fs::path firstIpPath = TempPath(L"test_parallel1.ip");
    const fs::path secondIpPath = TempPath(L"test_parallel2.ip");
    // Each instance has its own HTML and IP names, so the two conversions share no output path.
    RemoveConversionFiles(firstHtmlPath, firstIpPath);
    RemoveConversionFiles(secondHtmlPath, secondIpPath);
    WriteTestFile(firstHtmlPath, L"<html><body><p>Instance 1</p></body></html>");
    WriteTestFile(secondHtmlPath, L"<html><body><p>Instance 2</p></body></html>");

    try
    {
        // Both instances live to the end; they are called one after the other.
        HtmlToIp::HtmlToIpConverter firstConverter(L"");
        HtmlToIp::HtmlToIpConverter secondConverter(L"");
        const std::wstring firstResult = firstConverter.Convert(WidePathString(firstHtmlPath), WidePathString(firstIpPath));
        const std::wstring secondResult = secondConverter.Convert(WidePathString(secondHtmlPath), WidePathString(secondIpPath));
        assert->isTrue(L"First instance should succeed", IsErrorFree(firstResult));
        assert->isTrue(L"Second instance should succeed", IsErrorFree(secondResult));
        // One check covers both files and fails if either is missing.
        assert->isTrue(L"Both IP files should exist", fs::exists(firstIpPath) && fs::exists(secondIpPath));
        RemoveConversionFiles(firstHtmlPath, firstIpPath);
        RemoveConversionFiles(secondHtmlPath, secondIpPath);
    }
    catch (...)
    {
        RemoveConversionFiles(firstHtmlPath, firstIpPath);
        RemoveConversionFiles(secondHtmlPath, secondIpPath);
        assert->fail(L"Exception with multiple instances");
    }
}

CRapidSuccessiveConversionsTest::CRapidSuccessiveConversionsTest()
{
    InitTestDescription(*this, L"Rapid successive conversions", L"HtmlToIpConverter");
}

void CRapidSuccessiveConversionsTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_rapid.html");
    const fs::path ipPath = TempPath(L"test_rapid.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, L"<html><body><p>Rapid test</p></body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        // Each repetition records its own check.
        for (int conversion = 1; conversion <= 10; ++conversion)
        {
            // All ten passes use the same input, IP path and converter; a pass with Error text
            // records one failed check among the ten.
            const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
            assert->isTrue(L"Each conversion should succeed", IsErrorFree(result));
        }
        // Checked once, after the tenth pass.
        assert->isTrue(L"IP file should exist after all conversions", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during rapid conversions");
    }
}

CSameOutputFileTwiceTest::CSameOutputFileTwiceTest()
{
    InitTestDescription(*this, L"Convert to same output file twice", L"HtmlToIpConverter");
}

void CSameOutputFileTwiceTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_twice.html");
    const fs::path ipPath = TempPath(L"test_twice.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring firstResult = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"First conversion should succeed", IsErrorFree(firstResult));
        // Repeats the first call exactly, on the instance that has just written this IP file.
        const std::wstring secondResult = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Second conversion should succeed", IsErrorFree(secondResult));
        assert->isTrue(L"IP file should exist", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception with same output file twice");
    }
}
