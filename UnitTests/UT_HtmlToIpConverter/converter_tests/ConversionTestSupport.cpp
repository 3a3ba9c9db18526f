/*
 * Implements the shared helpers declared in the header: temp-directory paths, a search for "Error"
 * in converter results, and the one-document procedure. RunSingleConversion ties them together. It
 * derives both paths with TempPath and writes the input. It then converts, judges the returned
 * text with IsErrorFree when the case asks for it, and checks for the IP file.
 */
#include "ConversionTestSupport.h"

#include "fixtures/TestFixtures.h"
#include "fixtures/WidePaths.h"

#include <HtmlToIp/HtmlToIpConverter.h>
#include <UnitTestBase/Assert.h>

namespace fs = std::filesystem;

fs::path TempPath(const std::wstring& name)
{
    return fs::temp_directory_path() / PathFromWide(name);
}

bool ContainsError(const std::wstring& text)
{
    return text.find(L"Error") != std::wstring::npos;
}

bool IsErrorFree(const std::wstring& text)
{
    // An empty result passes without any search. For example, L"Warning: x" passes and L"Error: x"
    // fails.
    return text.empty() || !ContainsError(text);
}

void RunSingleConversion(Assert& assert, const SingleConversionCase& testCase)
{
    const fs::path htmlPath = TempPath(testCase.htmlFileName);
    const fs::path ipPath = TempPath(testCase.ipFileName);
    WriteTestFile(htmlPath, testCase.html);

    try
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring result = converter.Convert(WidePathString(htmlPath), WidePathString(ipPath));
        if (testCase.checkErrorFree)
        {
            assert.isTrue(IsErrorFree(result));
        }
        assert.isTrue(fs::exists(ipPath));
        RemoveConversionFiles(htmlPath, ipPath);
    }
    catch (...)
    {
        RemoveConversionFiles(htmlPath, ipPath);
        assert.fail(testCase.exceptionMessage);
    }
}
