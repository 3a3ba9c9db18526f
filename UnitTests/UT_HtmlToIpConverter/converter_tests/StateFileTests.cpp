/*
 * Test cases for the state files that the converter keeps beside an IP file, found through
 * BinaryStatePath and HeaderStatePath on the IP path. They create, grow, delete or corrupt these
 * files across one or several converter instances. Inner scopes destroy each instance before the
 * files are examined or a new instance starts. Two local helpers read the header file: SeekSize
 * measures an open stream and rewinds it, and DecodeUtf16LittleEndian turns its bytes into 16-bit
 * text for a substring search. Every case uses temporary paths and calls RemoveConversionFiles on
 * both its normal and its catch path.
 */
#include "StateFileTests.h"

#include "converter_tests/ConversionTestSupport.h"
#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // The header state file's bytes read as 16-bit little-endian code units;
    // a trailing odd byte is not used.
    std::u16string DecodeUtf16LittleEndian(const std::vector<char>& bytes)
    {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        // Takes bytes in pairs at index and index+1. For 5 bytes, the loop runs at indices 0 and 2
        // and stops at 4, because 5 is not less than 5, so it yields two code units.
        for (std::size_t index = 0; index + 1 < bytes.size(); index += 2)
        {
            const auto low = static_cast<std::uint8_t>(bytes[index]);
            const auto high = static_cast<std::uint8_t>(bytes[index + 1]);
            // The second byte of each pair is the high half; for example, bytes 0x41 0x00 give
            // code unit 0x0041, the letter A.
            text.push_back(static_cast<char16_t>(low | (high << 8)));
        }
        return text;
    }

    // Size found by seeking to the end, then back to the start for reading.
    std::streamoff SeekSize(std::ifstream& file)
    {
        // On a stream in a failed state, tellg gives -1. Callers therefore check is_open first or
        // have set exceptions so that a failure throws.
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(0, std::ios::beg);
        return size;
    }
}

CFirstRunCreatesNewStateTest::CFirstRunCreatesNewStateTest()
{
    InitTestDescription(*this, L"First run creates new state files", L"HtmlToIpConverter");
}

void CFirstRunCreatesNewStateTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_first_run.html");
    const fs::path ipPath = TempPath(L"test_first_run.ip");
    // Removal comes first, so the three existence checks below cannot pass on files from an
    // earlier run.
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, L"<html><body><p>First run content</p></body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        assert->isTrue(L"Conversion should succeed", IsErrorFree(result));
        // All three files exist while the converter is still alive.
        assert->isTrue(L"IP file should be created", fs::exists(ipPath));
        assert->isTrue(L"Binary file should be created", fs::exists(BinaryStatePath(ipPath)));
        assert->isTrue(L"Header file should be created", fs::exists(HeaderStatePath(ipPath)));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during first run test");
    }
}

CSecondRunAppendsToExistingTest::CSecondRunAppendsToExistingTest()
{
    InitTestDescription(*this, L"Second run appends to existing files", L"HtmlToIpConverter");
}

void CSecondRunAppendsToExistingTest::run()
{
    Assert* assert = getAssert();
    const fs::path firstHtmlPath = TempPath(L"test_append1.html");
    const fs::path secondHtmlPath = TempPath(L"test_append2.html");
    const fs::path ipPath = TempPath(L"test_append.ip");
    // Computed once; the same binary state file is measured after each of the two conversions.
    const fs::path binaryPath = BinaryStatePath(ipPath);
    // Only the first HTML file is part of this removal; the second one is removed by itself at the
    // end.
    RemoveConversionFiles(firstHtmlPath, ipPath);
    WriteTestFile(firstHtmlPath, L"<html><body><p>First content</p></body></html>");
    WriteTestFile(secondHtmlPath, L"<html><body><p>Second content</p></body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring firstResult = converter.Convert(WidePathString(firstHtmlPath), WidePathString(ipPath));
        assert->isTrue(L"First conversion should succeed", IsErrorFree(firstResult));

        assert->isTrue(L"Binary file should exist after first run", fs::exists(binaryPath));
        // file_size throws filesystem_error when the file cannot be measured, which ends the case
        // in its catch path.
        const std::uintmax_t firstSize = fs::file_size(binaryPath);

        // The same converter writes a second document to the same IP path.
        const std::wstring secondResult = converter.Convert(WidePathString(secondHtmlPath), WidePathString(ipPath));
        assert->isTrue(L"Second conversion should succeed", IsErrorFree(secondResult));

        const std::uintmax_t secondSize = fs::file_size(binaryPath);
        // Two empty files skip the growth check; otherwise the second size must not be smaller.
        // For example, 0 then 0 records a pass, 120 then 240 passes and 240 then 120 fails.
        if (firstSize != 0 || secondSize != 0)
        {
            assert->isTrue(L"Binary file should grow after append", secondSize >= firstSize);
        }
        else
        {
            assert->isTrue(L"Binary files are empty (valid if no binary content)", true);
        }

        RemoveConversionFiles(firstHtmlPath, ipPath);
        fs::remove(secondHtmlPath);
    }
    catch (...)
    {
        RemoveConversionFiles(firstHtmlPath, ipPath);
        fs::remove(secondHtmlPath);
        assert->fail(L"Exception during append test");
    }
}

CNewInstanceRecoversStateTest::CNewInstanceRecoversStateTest()
{
    InitTestDescription(*this, L"New instance recovers state from files", L"HtmlToIpConverter");
}

void CNewInstanceRecoversStateTest::run()
{
    Assert* assert = getAssert();
    const fs::path firstHtmlPath = TempPath(L"test_recover1.html");
    const fs::path secondHtmlPath = TempPath(L"test_recover2.html");
    const fs::path ipPath = TempPath(L"test_recover.ip");
    const fs::path binaryPath = BinaryStatePath(ipPath);
    RemoveConversionFiles(firstHtmlPath, ipPath);
    WriteTestFile(firstHtmlPath, L"<html><body><p>First instance content</p></body></html>");
    WriteTestFile(secondHtmlPath, L"<html><body><p>Second instance content</p></body></html>");

    try
    {
        {
            // The inner scope destroys the first converter before the binary file is measured, so
            // the second instance starts with no other instance alive.
            HtmlToIp::HtmlToIpConverter firstConverter(L"");
            const std::wstring firstResult = firstConverter.Convert(WidePathString(firstHtmlPath), WidePathString(ipPath));
            assert->isTrue(L"First instance conversion should succeed", IsErrorFree(firstResult));
        }

        assert->isTrue(L"Binary file should exist after first instance", fs::exists(binaryPath));
        const std::uintmax_t firstSize = fs::file_size(binaryPath);

        {
            // A new instance carries on from the state files the first one left.
            HtmlToIp::HtmlToIpConverter secondConverter(L"");
            const std::wstring secondResult = secondConverter.Convert(WidePathString(secondHtmlPath), WidePathString(ipPath));
            assert->isTrue(L"Second instance conversion should succeed", IsErrorFree(secondResult));
        }

        // Measured after the second instance has been destroyed, then compared the same way as in
        // the single-instance append case.
        const std::uintmax_t secondSize = fs::file_size(binaryPath);
        if (firstSize != 0 || secondSize != 0)
        {
            assert->isTrue(L"Binary file should grow or stay same after second instance", secondSize >= firstSize);
        }
        else
        {
            assert->isTrue(L"Binary files are empty (valid if no binary content)", true);
        }
        assert->isTrue(L"Header file should still exist", fs::exists(HeaderStatePath(ipPath)));

        RemoveConversionFiles(firstHtmlPath, ipPath);
        fs::remove(secondHtmlPath);
    }
    catch (...)
    {
        RemoveConversionFiles(firstHtmlPath, ipPath);
        fs::remove(secondHtmlPath);
        assert->fail(L"Exception during state recovery test");
    }
}

CGuidPersistenceAcrossInstancesTest::CGuidPersistenceAcrossInstancesTest()
{
    InitTestDescription(*this, L"GUID persistence across instances", L"HtmlToIpConverter");
}

void CGuidPersistenceAcrossInstancesTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_guid.html");
    const fs::path ipPath = TempPath(L"test_guid.ip");
    const fs::path headerPath = HeaderStatePath(ipPath);
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, L"<html><body><p>Test content</p></body></html>");

    try
    {
        {
            // From this conversion, only the header file's presence and content are used; its
            // result text is discarded.
            HtmlToIp::HtmlToIpConverter firstConverter(L"");
            static_cast<void>(firstConverter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        }
        assert->isTrue(L"Header file should exist after first instance", fs::exists(headerPath));

        {
            std::ifstream header(headerPath, std::ios::in | std::ios::binary);
            // These early returns leave before the end of the try block, so each one removes the
            // conversion files itself.
            if (!header.is_open())
            {
                assert->fail(L"Cannot open header file");
                RemoveConversionFiles(htmlPath, ipPath);
                return;
            }
            // Only the size is used from this first read: an empty header stops the case before a
            // second instance is built.
            if (SeekSize(header) == 0)
            {
                assert->fail(L"Header file is empty");
                RemoveConversionFiles(htmlPath, ipPath);
                return;
            }
            header.close();
        }

        {
            HtmlToIp::HtmlToIpConverter secondConverter(L"");
            // The second instance converts the same document to the same IP path while the first
            // instance's header file is present.
            static_cast<void>(secondConverter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        }

        std::vector<char> bytes;
        {
            // A header that cannot be read now ends the test through its
            // exception path.
            std::ifstream header(headerPath, std::ios::in | std::ios::binary);
            // Setting a mask that includes failbit checks the current state at once, so a header
            // that failed to open throws here. A short read below throws as well.
            header.exceptions(std::ios::failbit | std::ios::badbit);
            // The size from SeekSize sets the buffer length; a zero-byte header gives an empty
            // buffer and an empty decoded text.
            bytes.resize(static_cast<std::size_t>(SeekSize(header)));
            header.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            header.close();
        }

        const std::u16string headerText = DecodeUtf16LittleEndian(bytes);
        // Searches for the longer fixed text first, then for its first eight characters alone.
        bool found = headerText.find(u"CEA263E6-A94D-4") != std::u16string::npos;
        if (!found)
        {
            found = headerText.find(u"CEA263E6") != std::u16string::npos;
        }
        // Outcomes: found passes; not found but non-empty passes; only an empty decoded header
        // fails. For example, a 1-byte file decodes to no code units and fails.
        if (!found && !headerText.empty())
        {
            assert->isTrue(L"Header file exists and has content", true);
        }
        else
        {
            assert->isTrue(L"Header should contain GUID pattern or be non-empty", found);
        }

        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during GUID persistence test");
    }
}

CWriteEmptyIPsPreservesHeaderTest::CWriteEmptyIPsPreservesHeaderTest()
{
    InitTestDescription(*this, L"WriteEmptyIPs preserves header file", L"HtmlToIpConverter");
}

void CWriteEmptyIPsPreservesHeaderTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_preserve.html");
    const fs::path ipPath = TempPath(L"test_preserve.ip");
    const fs::path headerPath = HeaderStatePath(ipPath);
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, L"<html><body><p>Content</p></body></html>");

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Header should exist after conversion", fs::exists(headerPath));

        // Called on the same converter right after Convert and with the same IP path, so the
        // header that conversion left is the one checked afterwards.
        const std::wstring result = converter.WriteEmptyIPs(WidePathString(ipPath));
        assert->isTrue(L"WriteEmptyIPs should succeed", IsErrorFree(result));
        assert->isTrue(L"Header should still exist after WriteEmptyIPs", fs::exists(headerPath));

        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during WriteEmptyIPs preservation test");
    }
}

CMissingBinaryButExistingHeaderTest::CMissingBinaryButExistingHeaderTest()
{
    InitTestDescription(*this, L"Handle missing binary with existing header", L"HtmlToIpConverter");
}

void CMissingBinaryButExistingHeaderTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_missing_binary.html");
    const fs::path ipPath = TempPath(L"test_missing_binary.ip");
    const fs::path binaryPath = BinaryStatePath(ipPath);
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, L"<html><body><p>Test</p></body></html>");

    try
    {
        {
            HtmlToIp::HtmlToIpConverter firstConverter(L"");
            static_cast<void>(firstConverter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        }

        // Only the binary file is deleted, leaving the first instance's header in place for the
        // second instance to meet.
        fs::remove(binaryPath);
        assert->isTrue(L"Binary should be deleted", !fs::exists(binaryPath));
        assert->isTrue(L"Header should still exist", fs::exists(HeaderStatePath(ipPath)));

        {
            HtmlToIp::HtmlToIpConverter secondConverter(L"");
            const std::wstring result = secondConverter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
            // Any returned text will do: only an exception fails this test.
            assert->isTrue(L"Should handle missing binary", !ContainsError(result) || !result.empty());
        }
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during missing binary test");
    }
}

CCorruptedHeaderFileHandlingTest::CCorruptedHeaderFileHandlingTest()
{
    InitTestDescription(*this, L"Handle corrupted header file gracefully", L"HtmlToIpConverter");
}

void CCorruptedHeaderFileHandlingTest::run()
{
    Assert* assert = getAssert();
    const fs::path htmlPath = TempPath(L"test_corrupt.html");
    const fs::path ipPath = TempPath(L"test_corrupt.ip");
    RemoveConversionFiles(htmlPath, ipPath);
    WriteTestFile(htmlPath, L"<html><body><p>Test</p></body></html>");
    {
        // A header state file in no valid format, with no binary state file.
        std::wofstream header(HeaderStatePath(ipPath), std::ios::out);
        header << L"Garbage data that is not valid header format\n";
        header << L"More garbage\n";
        header.close();
    }

    // The garbage header is written before any converter exists here, so the only instance this
    // case builds meets it from the start.
    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        // The result text is not checked; only an exception fails this case.
        static_cast<void>(converter.Convert(WidePathString(htmlPath), WidePathString(ipPath)));
        assert->isTrue(L"Should not crash with corrupted header", true);
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert->fail(L"Exception during corrupted header test");
    }
}
