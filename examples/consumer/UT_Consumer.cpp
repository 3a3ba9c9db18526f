// A test module of our own for ut-runner: the framework serves any module
// that exports getTestSuite, not only the library's own suite.
#include <HtmlToIp/HtmlToIpConverter.h>
#include <HtmlToIp/IpDocument.h>
#include <UnitTestBase/UnitTestBase.h>

#include <filesystem>
#include <fstream>

#if defined(_WIN32)
// C linkage keeps getTestSuite's name unmangled so the runner can look it up; Windows needs
// dllexport, other platforms default visibility.
#  define CONSUMER_EXPORT extern "C" __declspec(dllexport)
#else
#  define CONSUMER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Test-case classes stay outside any namespace: the runner names a test case
// by its class name.
class CConvertAndReadBackTest : public TestCase
{
public:
    CConvertAndReadBackTest()
    {
        setDescription(new Description(CString(L"Convert and read back"), CString(L"IpDocument"),
                                       CString(L"Unit test")));
    }

    void run() override
    {
        Assert* assert = getAssert();
        const auto dir = std::filesystem::temp_directory_path() / "UT_Consumer";
        std::filesystem::create_directories(dir);
        // The temporary stream is closed at the end of this statement, so the page is on disk
        // before Convert reads it.
        std::ofstream(dir / "page.html") << "<h1>Title</h1><p>Body <i>text</i></p>";

        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring error = converter.Convert((dir / "page.html").wstring(), (dir / "page.ip").wstring());
        // An empty returned string is this call's only sign of success.
        assert->isTrue(L"Convert should succeed", error.empty());

        HtmlToIp::IpDocument document;
        const HtmlToIp::IpReadResult result = document.Load((dir / "page.ip").wstring());
        assert->isTrue(L"Load should succeed", static_cast<bool>(result));
        // One heading and one paragraph from one page make exactly one section.
        assert->isTrue(L"One intact section", document.SectionCount() == 1 && document.IsIntact());
        const HtmlToIp::IpSection section = document.Section(0);
        assert->isTrue(L"Heading first", section.Record(0).Kind() == HtmlToIp::IpRecordKind::Heading &&
                                             section.Record(0).Text() == L"Title");
        // The <i> element reaches the record text as {i}...{/i} markers.
        assert->isTrue(L"Paragraph in inline markup", section.Record(1).Text() == L"Body {i}text{/i}");
        std::filesystem::remove_all(dir);
    }
};

// Checks that loading a file that is not there reports the failure through the result instead of
// throwing.
class CMissingDocumentTest : public TestCase
{
public:
    CMissingDocumentTest()
    {
        setDescription(new Description(CString(L"Missing document"), CString(L"IpDocument"),
                                       CString(L"Unit test")));
    }

    void run() override
    {
        HtmlToIp::IpDocument document;
        // Nothing ever creates this path, so Load meets a missing file.
        const auto missing = std::filesystem::temp_directory_path() / "UT_Consumer_missing.ip";
        const HtmlToIp::IpReadResult result = document.Load(missing.wstring());
        getAssert()->isTrue(L"Reported, not thrown", result.status == HtmlToIp::IpReadStatus::CannotOpen);
        getAssert()->isTrue(L"The message names the failure", result.message.find(L"Error") != std::wstring::npos);
        getAssert()->isTrue(L"Nothing loaded", document.SectionCount() == 0);
    }
};

CONSUMER_EXPORT TestSuite* getTestSuite()
{
    // The suite is named by this source file's path and handed to the caller with both test cases
    // added.
    auto* suite = new TestSuite(CString(__FILE__));
    suite->addTest(new CConvertAndReadBackTest());
    suite->addTest(new CMissingDocumentTest());
    return suite;
}
