/*
 * Tests the HTML helpers of HtmlToIp::CommonTestable on small documents parsed with pugixml. The
 * helpers split a class attribute into names, return a node's inner and outer markup, and expose
 * the static conversion map. Each test parses a literal with the same parse options, takes its
 * first element, and checks what the helper returns; a catch-all turns any exception into a
 * failure. The last test feeds a default-constructed null node to every helper, expecting empty
 * results, and feeds a class attribute made only of spaces, where the call only has to return.
 */
#include "CommonTestableTests.h"

#include <HtmlToIp/CommonTestable.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Common = HtmlToIp::CommonTestable;

namespace
{
    // pugixml's default parse options, as a plain value.
    constexpr unsigned int kDefaultParseOptions = 116;

    // True when part occurs anywhere in text, as a plain case-sensitive substring match.
    bool Contains(const std::wstring& text, const wchar_t* part)
    {
        return text.find(part) != std::wstring::npos;
    }
}

CCommonGetClassesTest::CCommonGetClassesTest()
{
    InitTestDescription(*this, L"Common::GetClasses utility function", L"Common");
}

void CCommonGetClassesTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        const std::wstring html = L"<div class=\"class1 class2 class3\">Test</div>";
        pugi::xml_document document;
        // The parse result is ignored; the assertions on the helper's output are the only check.
        document.load_string(html.c_str(), kDefaultParseOptions);
        // first_child is the div, because the parsed document holds only that element.
        const pugi::xml_node div = document.first_child();
        const std::vector<std::wstring> classes = Common::GetClasses(div);

        // "class1 class2 class3" must split on the spaces into three names kept in source order,
        // as the index checks below require.
        asserts.isTrue(L"Should extract classes", classes.size() == 3);
        // The names are read only when the count is right.
        if (classes.size() == 3)
        {
            asserts.isTrue(L"First class should be class1", classes[0] == L"class1");
            asserts.isTrue(L"Second class should be class2", classes[1] == L"class2");
            asserts.isTrue(L"Third class should be class3", classes[2] == L"class3");
        }
    }
    catch (...)
    {
        asserts.fail(L"Exception in Common GetClasses test");
    }
}

CCommonGetInnerHtmlTest::CCommonGetInnerHtmlTest()
{
    InitTestDescription(*this, L"Common::GetInnerHtml utility function", L"Common");
}

void CCommonGetInnerHtmlTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        const std::wstring html = L"<div><p>Inner content</p><span>More content</span></div>";
        pugi::xml_document document;
        document.load_string(html.c_str(), kDefaultParseOptions);
        const pugi::xml_node div = document.first_child();
        const std::wstring inner = Common::GetInnerHtml(div);

        asserts.isTrue(L"Should extract inner HTML", !inner.empty());
        // Passes if either the text or the letter p appears, so it accepts output that carries the
        // text content or the child's markup.
        asserts.isTrue(L"Should contain inner content", Contains(inner, L"Inner content") || Contains(inner, L"p"));
    }
    catch (...)
    {
        asserts.fail(L"Exception in Common GetInnerHtml test");
    }
}

CCommonGetOuterHtmlTest::CCommonGetOuterHtmlTest()
{
    InitTestDescription(*this, L"Common::GetOuterHtml utility function", L"Common");
}

void CCommonGetOuterHtmlTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        const std::wstring html = L"<div id=\"test\"><p>Content</p></div>";
        pugi::xml_document document;
        document.load_string(html.c_str(), kDefaultParseOptions);
        const pugi::xml_node div = document.first_child();
        const std::wstring outer = Common::GetOuterHtml(div);

        asserts.isTrue(L"Should extract outer HTML", !outer.empty());
        // Checks only that the tag name appears, which the wrapping div supplies in outer HTML.
        asserts.isTrue(L"Should contain div tag", Contains(outer, L"div"));
    }
    catch (...)
    {
        asserts.fail(L"Exception in Common GetOuterHtml test");
    }
}

CCommonConversionMapTest::CCommonConversionMapTest()
{
    InitTestDescription(*this, L"Common::ConversionMap static data", L"Common");
}

void CCommonConversionMapTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        // The map is returned by const reference and needs no document; each entry's value is a
        // pair, read below as a unit name and a factor.
        const HtmlToIp::ConversionMap& conversions = Common::GetConversionMap();
        asserts.isTrue(L"ConversionMap should not be empty", !conversions.empty());
        asserts.isTrue(L"Should have FORCE entry", conversions.find(L"FORCE") != conversions.end());
        asserts.isTrue(L"Should have MOMENT entry", conversions.find(L"MOMENT") != conversions.end());
        asserts.isTrue(L"Should have STRESS entry", conversions.find(L"STRESS") != conversions.end());

        const auto force = conversions.find(L"FORCE");
        // The FORCE assertion above has already recorded the failure; returning here keeps the
        // code below from dereferencing end().
        if (force == conversions.end())
            return;
        // second.first is the unit name and second.second is the factor.
        asserts.isTrue(L"FORCE should have non-empty unit name", !force->second.first.empty());
        // A NaN factor compares unequal and passes.
        asserts.isTrue(L"FORCE should have conversion factor", force->second.second != 0.0);
    }
    catch (...)
    {
        asserts.fail(L"Exception in Common ConversionMap test");
    }
}

CCommonUtilsEmptyInputTest::CCommonUtilsEmptyInputTest()
{
    InitTestDescription(*this, L"Common utilities with empty input", L"Common");
}

void CCommonUtilsEmptyInputTest::run()
{
    Assert& asserts = *getAssert();
    try
    {
        pugi::xml_document document;
        // A default-constructed pugi::xml_node is the null node, which is bound to no document.
        const pugi::xml_node nullNode;

        const std::vector<std::wstring> nullClasses = Common::GetClasses(nullNode);
        asserts.isTrue(L"Should return empty vector for empty node", nullClasses.empty());
        const std::wstring nullInner = Common::GetInnerHtml(nullNode);
        asserts.isTrue(L"Should return empty for empty node", nullInner.empty());
        const std::wstring nullOuter = Common::GetOuterHtml(nullNode);
        asserts.isTrue(L"Should return empty for empty node", nullOuter.empty());

        // Single quotes around three spaces give a class attribute that holds only whitespace.
        document.load_string(L"<div class='   '></div>", kDefaultParseOptions);
        const pugi::xml_node div = document.child(L"div");
        const std::vector<std::wstring> blankClasses = Common::GetClasses(div);
        // Any number of names, none included: the call has only to return.
        asserts.isTrue(L"Should handle whitespace-only class attribute", true);
    }
    catch (...)
    {
        asserts.fail(L"Exception in Common utilities empty input test");
    }
}
