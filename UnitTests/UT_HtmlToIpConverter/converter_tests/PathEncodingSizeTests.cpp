#include "PathEncodingSizeTests.h"

CUnicodePathsTest::CUnicodePathsTest()
{
    InitTestDescription(*this, L"Handle Unicode paths (Czech characters)", L"HtmlToIpConverter");
}

void CUnicodePathsTest::run()
{
}

CInvalidUtf8CharactersTest::CInvalidUtf8CharactersTest()
{
    InitTestDescription(*this, L"Handle invalid UTF-8 characters in HTML", L"HtmlToIpConverter");
}

void CInvalidUtf8CharactersTest::run()
{
}

CVeryLargeHtmlFileTest::CVeryLargeHtmlFileTest()
{
    InitTestDescription(*this, L"Handle very large HTML file", L"HtmlToIpConverter");
}

void CVeryLargeHtmlFileTest::run()
{
}

CNegativeSectionNumberTest::CNegativeSectionNumberTest()
{
    InitTestDescription(*this, L"Handle negative section number", L"HtmlToIpConverter");
}

void CNegativeSectionNumberTest::run()
{
}

CVeryLargeSectionNumberTest::CVeryLargeSectionNumberTest()
{
    InitTestDescription(*this, L"Handle very large section number", L"HtmlToIpConverter");
}

void CVeryLargeSectionNumberTest::run()
{
}

CReadOnlyOutputDirectoryTest::CReadOnlyOutputDirectoryTest()
{
    InitTestDescription(*this, L"Handle read-only output directory", L"HtmlToIpConverter");
}

void CReadOnlyOutputDirectoryTest::run()
{
}

CInvalidHtmlPathTest::CInvalidHtmlPathTest()
{
    InitTestDescription(*this, L"Handle invalid HTML path", L"HtmlToIpConverter");
}

void CInvalidHtmlPathTest::run()
{
}
