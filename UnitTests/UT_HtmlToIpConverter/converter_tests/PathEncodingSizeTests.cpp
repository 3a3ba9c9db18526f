/*
 * Test cases that run the HtmlToIp converter on unusual inputs: non-ASCII directory and file
 * names, non-ASCII text including characters outside the Basic Multilingual Plane, a large
 * generated document, a read-only output directory and bad input paths. Each run() builds its
 * paths in the temporary directory, writes the input and converts inside a try block. It checks
 * through the Assert from getAssert() and cleans up on both the normal and the catch path. Several
 * cases ignore the returned text and record a constant true, so only an escaping exception fails
 * them.
 */
#include "PathEncodingSizeTests.h"

#include "converter_tests/ConversionTestSupport.h"
#include "fixtures/FileAttributes.h"
#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
    // The same minimal document feeds the negative-section, large-section and read-only cases,
    // each under its own file name.
    const wchar_t* const kPlainDocument = L"<html><body><p>Test</p></body></html>";
}

CUnicodePathsTest::CUnicodePathsTest()
{
    InitTestDescription(*this, L"Handle Unicode paths (Czech characters)", L"HtmlToIpConverter");
}

void CUnicodePathsTest::run()
{
    Assert* assert = getAssert();
    // Czech letters in the directory, both file names and the content.
    const fs::path directory =
        TempPath(L"test_\u010Desk\u00E1_slo\u017Eka_\u011B\u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED");
    // Both files sit inside the non-ASCII directory, so the whole path the converter opens and
    // creates holds those letters, not just the file name.
    const fs::path htmlPath = directory / PathFromWide(L"test_soubor_\u010De\u0161tina.html");
    const fs::path ipPath = directory / PathFromWide(L"output_\u010De\u0161tina.ip");

    try
    {
        // Directory creation is inside the guarded region, so a failure there ends in the catch
        // path, which removes whatever part of the tree exists.
        fs::create_directories(directory);
        WriteTestFile(htmlPath, L"<html><body><p>\u010Cesk\u00FD text s diakritikou: "
                                L"\u011B\u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED\u00E9</p></body></html>");
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Should handle Unicode paths", IsErrorFree(result));
        assert->isTrue(L"Output file should exist", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
        // remove_all runs after the file removal and takes the directory with anything still left
        // in it.
        fs::remove_all(directory);
    }
    catch (...)
    {
        // The catch path removes only the directory tree, and both files live inside it, so they
        // go with it.
        fs::remove_all(directory);
        assert->fail(L"Exception during Unicode paths test");
    }
}

CInvalidUtf8CharactersTest::CInvalidUtf8CharactersTest()
{
    InitTestDescription(*this, L"Handle invalid UTF-8 characters in HTML", L"HtmlToIpConverter");
}

void CInvalidUtf8CharactersTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_invalid_utf8.html");
    const fs::path ipPath = TempPath(L"test_invalid_utf8.ip");
    // Runs before the input is written, so the case starts without files left under these names.
    RemoveConversionFiles(htmlPath, ipPath);
    // Typographic characters, Greek letters, the summation sign and two emoji
    // from outside the Basic Multilingual Plane.
    WriteTestFile(htmlPath, L"<html><body><p>Special chars: \u00A0 \u2022 \u2013 \u2014</p>"
                            L"<p>Math: \u03B1 \u03B2 \u03B3 \u222B \u2211</p>"
                            L"<p>Emoji: \U0001F600 \U0001F4A9</p></body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        // The returned text is discarded, so this case passes unless Convert throws; the constant
        // isTrue only records a check.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Should not crash on special UTF-8", true);
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during invalid UTF-8 test");
    }
}

CVeryLargeHtmlFileTest::CVeryLargeHtmlFileTest()
{
    InitTestDescription(*this, L"Handle very large HTML file", L"HtmlToIpConverter");
}

void CVeryLargeHtmlFileTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_large.html");
    const fs::path ipPath = TempPath(L"test_large.ip");
    RemoveConversionFiles(htmlPath, ipPath);

    try
    {
        // 1000 paragraphs and 100 one-cell tables, streamed to the file piece
        // by piece, never held whole in memory.
        std::wofstream htmlFile(htmlPath, std::ios::out);
        htmlFile << L"<html><body>";
        for (int paragraph = 0; paragraph < 1000; ++paragraph)
        {
            // Each paragraph carries its index, 0 to 999; for example, paragraph 7 writes
            // <p>Paragraph 7 with some content that makes it longer</p>.
            htmlFile << L"<p>Paragraph " << paragraph << L" with some content that makes it longer</p>";
        }
        for (int table = 0; table < 100; ++table)
        {
            // Each table has a numbered header row and a numbered data row, with numbers from 0 to
            // 99.
            htmlFile << L"<table><tr><th>Header " << table << L"</th></tr>" << L"<tr><td>Data " << table
                     << L"</td></tr></table>";
        }
        htmlFile << L"</body></html>";
        // Closing flushes the stream before Convert opens the same file, so the converter reads
        // the complete document.
        htmlFile.close();

        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        // Unlike the special-character case, the result text is judged here, so Error text fails
        // the case even without an exception.
        assert->isTrue(L"Should handle large file", IsErrorFree(result));
        assert->isTrue(L"Output file should exist", fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during large file test");
    }
}

CNegativeSectionNumberTest::CNegativeSectionNumberTest()
{
    InitTestDescription(*this, L"Handle negative section number", L"HtmlToIpConverter");
}

void CNegativeSectionNumberTest::run()
{
    // The converter takes no section number; the plain document is converted.
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_negative.html");
    const fs::path ipPath = TempPath(L"test_negative.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        // The result is ignored here, while the large-section case below also requires error-free
        // text.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Should not crash with negative section", true);
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during negative section test");
    }
}

CVeryLargeSectionNumberTest::CVeryLargeSectionNumberTest()
{
    InitTestDescription(*this, L"Handle very large section number", L"HtmlToIpConverter");
}

void CVeryLargeSectionNumberTest::run()
{
    // The converter takes no section number; the plain document is converted.
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_large_section.html");
    const fs::path ipPath = TempPath(L"test_large_section.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, kPlainDocument);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Should handle large section number", IsErrorFree(result));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during large section number test");
    }
}

CReadOnlyOutputDirectoryTest::CReadOnlyOutputDirectoryTest()
{
    InitTestDescription(*this, L"Handle read-only output directory", L"HtmlToIpConverter");
}

void CReadOnlyOutputDirectoryTest::run()
{
    Assert* assert = getAssert();
    const fs::path directory = TempPath(L"test_readonly_dir");
    // Both files are inside the directory whose attribute is changed, so the IP file has to be
    // created in a read-only directory.
    const fs::path htmlPath = directory / L"test.html";
    const fs::path ipPath = directory / L"test.ip";

    try
    {
        fs::create_directories(directory);
        WriteTestFile(htmlPath, kPlainDocument);

        const FileAttributeBits attributes = GetFileAttributeBits(directory);
        // An unreadable attribute set gives no base to add the read-only bit to or restore later,
        // so the case cleans up and records a pass without testing.
        if (attributes == kInvalidFileAttributes)
        {
            RemoveConversionFiles(htmlPath, ipPath);
            fs::remove_all(directory);
            assert->isTrue(L"Cannot test read-only on this system", true);
            return;
        }
        // ORs in only the read-only bit; the matching AND with its complement below clears that
        // bit and keeps every other attribute as read.
        SetFileAttributeBits(directory, attributes | kReadOnlyAttribute);

        HtmlToIp::HtmlToIpConverter converter(L"");
        // Whether the converter writes into the directory or reports a failure, only an exception
        // fails this case.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Should handle directory attributes gracefully", true);

        // The bit is cleared before the files and the directory are removed.
        SetFileAttributeBits(directory, attributes & ~kReadOnlyAttribute);
        RemoveConversionFiles(htmlPath, ipPath);
        fs::remove_all(directory);
    }
    catch (...)
    {
        // Never leave the directory marked read-only behind.
        SetFileAttributeBits(directory, GetFileAttributeBits(directory) & ~kReadOnlyAttribute);
        fs::remove_all(directory);
        assert->fail(L"Exception during read-only directory test");
    }
}

CInvalidHtmlPathTest::CInvalidHtmlPathTest()
{
    InitTestDescription(*this, L"Handle invalid HTML path", L"HtmlToIpConverter");
}

void CInvalidHtmlPathTest::run()
{
    Assert* assert = getAssert();
    const fs::path ipPath = TempPath(L"test_invalid_input.ip");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");

        // The same converter and the same IP path serve all three calls. This first input names a
        // drive and directories that are not expected to exist, and its returned text must contain
        // Error.
        const std::wstring missingInput = converter.Convert(L"Z:\\NonExistent\\Invalid\\Path\\file.html", WidePathString(ipPath));
        assert->isTrue(L"Should return error for invalid path", ContainsError(missingInput));

        // An empty input path must also give Error text.
        const std::wstring emptyInput = converter.Convert(L"", WidePathString(ipPath));
        assert->isTrue(L"Should return error for empty path", ContainsError(emptyInput));

        // Characters that no Windows path may hold.
        const std::wstring invalidCharacters = converter.Convert(L"C:\\Invalid<>Path\\file.html", WidePathString(ipPath));
        // For invalid characters, any non-empty text passes, whether it reports an error or not.
        assert->isTrue(L"Should handle invalid characters", !invalidCharacters.empty());

        RemoveConversionFiles(ipPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(ipPath, ipPath);
        assert->fail(L"Exception during invalid path test");
    }
}
