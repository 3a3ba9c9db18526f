// Running out of memory is reported, never turned into less content. pugixml
// reports a failed allocation by a null node rather than an exception, so
// these tests make its allocator fail at each allocation in turn.
#include <HtmlToIp/HtmlToIpConverter.h>

#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"

#include <pugixml.hpp>

#include <cstdlib>

using namespace store_test;
namespace fs = std::filesystem;

namespace
{
    // While alive, pugixml's allocations succeed failAfter times, then fail
    // (failAfter < 0: never); Allocations() counts the attempts.
    class PugixmlAllocationLimit
    {
    public:
        explicit PugixmlAllocationLimit(long failAfter)
            : previousAllocate(pugi::get_memory_allocation_function()),
              previousDeallocate(pugi::get_memory_deallocation_function())
        {
            left = failAfter;
            attempts = 0;
            pugi::set_memory_management_functions(&Allocate, &Deallocate);
        }
        ~PugixmlAllocationLimit() { pugi::set_memory_management_functions(previousAllocate, previousDeallocate); }
        PugixmlAllocationLimit(const PugixmlAllocationLimit&) = delete;
        PugixmlAllocationLimit& operator=(const PugixmlAllocationLimit&) = delete;

        static long Allocations() { return attempts; }

    private:
        static void* Allocate(std::size_t size)
        {
            ++attempts;
            if (left == 0)
                return nullptr;
            if (left > 0)
                --left;
            return std::malloc(size);
        }
        static void Deallocate(void* block) { std::free(block); }

        static inline long left = -1;
        static inline long attempts = 0;
        pugi::allocation_function previousAllocate;
        pugi::deallocation_function previousDeallocate;
    };

    std::wstring ManyParagraphs(int count)
    {
        std::wstring html = L"<!DOCTYPE html><html><head><title>T</title></head><body>";
        for (int i = 0; i < count; ++i)
            html += L"<p class=\"x\" id=\"p" + std::to_wstring(i) + L"\">Paragraph " + std::to_wstring(i) +
                    L" holds <b>enough</b> text to fill pugixml's memory pages</p>";
        return html + L"</body></html>";
    }
}

TEST(MemoryFailure, TheHtmlReaderGivesTheWholeTreeOrOutOfMemory)
{
    const std::wstring html = ManyParagraphs(300);
    std::wstring whole;
    long allocations = 0;
    {
        PugixmlAllocationLimit counting(-1);
        pugi::xml_document doc;
        ASSERT_TRUE(ParseHtmlDocument(html, doc));
        whole = SerializeOuterHtml(doc);
        allocations = PugixmlAllocationLimit::Allocations();
    }
    ASSERT_GT(allocations, 2);
    for (long n = 0; n < allocations; ++n)
    {
        SCOPED_TRACE("allocation " + std::to_string(n));
        PugixmlAllocationLimit limit(n);
        pugi::xml_document doc;
        const Result<void> parsed = ParseHtmlDocument(html, doc);
        if (parsed)
            EXPECT_EQ(SerializeOuterHtml(doc), whole);
        else
        {
            EXPECT_EQ(parsed.error().kind, ErrorKind::OutOfMemory);
            EXPECT_FALSE(doc.first_child()); // never half a tree
        }
    }
}

TEST(MemoryFailure, ConvertReportsOutOfMemoryAndNeverAppendsAShortenedSection)
{
    TempDirectory dir;
    WriteAll(dir / "in.html", ToUtf8(ManyParagraphs(300)));
    const std::wstring in = (dir / "in.html").wstring();
    HtmlToIp::HtmlToIpConverter converter(L"");
    long allocations = 0;
    {
        PugixmlAllocationLimit counting(-1);
        ASSERT_EQ(converter.Convert(in, (dir / "whole.ip").wstring()), L"");
        allocations = PugixmlAllocationLimit::Allocations();
    }
    const std::vector<Section> whole = ReadIpDocument(dir / "whole.ip")->sections;
    ASSERT_EQ(whole.size(), 1u);
    for (long n = 0; n < allocations; ++n)
    {
        SCOPED_TRACE("allocation " + std::to_string(n));
        const fs::path ip = dir / ("out" + std::to_string(n) + ".ip");
        std::wstring result;
        {
            PugixmlAllocationLimit limit(n);
            result = converter.Convert(in, ip.wstring());
        }
        if (result.find(L"Error") != std::wstring::npos)
        {
            EXPECT_NE(result.find(L"Out of memory"), std::wstring::npos) << ToUtf8(result);
            EXPECT_FALSE(fs::exists(ip));
        }
        else
        {
            const auto document = ReadIpDocument(ip);
            ASSERT_TRUE(document);
            ASSERT_EQ(document->sections.size(), 1u);
            EXPECT_EQ(document->sections[0].records.size(), whole[0].records.size());
        }
    }
}
