// The framework classes: ownership, suite order and the Assert record.
#include <UnitTestBase/UnitTestBase.h>

#include <gtest/gtest.h>

namespace
{
    // Counts the descriptions alive right now, through the constructor and destructor below, so
    // tests can see which objects were deleted.
    int liveDescriptions = 0;

    class CountedDescription : public Description
    {
    public:
        CountedDescription() : Description(CString(L"n"), CString(L"u"), CString(L"k")) { ++liveDescriptions; }
        ~CountedDescription() override { --liveDescriptions; }
    };

    // Counts the test cases alive right now, in the same way.
    int liveCases = 0;

    class CountedCase : public TestCase
    {
    public:
        CountedCase() { ++liveCases; }
        ~CountedCase() override { --liveCases; }
        void run() override {}
    };
}

TEST(Framework, SuiteOwnsItsTestsAndTestCaseItsDescription)
{
    {
        // The inner scope ends the suite's life before the counters are checked after it.
        TestSuite suite(CString("file.cpp"));
        auto* a = new CountedCase();
        a->setDescription(new CountedDescription());
        suite.addTest(a);
        auto* nested = new TestSuite(CString("nested"));
        nested->addTest(new CountedCase());
        suite.addTest(nested);
        // getSize counts only direct children, the case and the nested suite, and getAt past the
        // end returns null.
        EXPECT_EQ(suite.getSize(), 2u);
        EXPECT_EQ(suite.getAt(0), a);
        EXPECT_EQ(suite.getAt(2), nullptr);
        EXPECT_EQ(liveCases, 2);
        // Replacing a description frees the old one.
        a->setDescription(new CountedDescription());
        EXPECT_EQ(liveDescriptions, 1);
    }
    // Destroying the outer suite deleted the nested suite's case too, along with the description.
    EXPECT_EQ(liveCases, 0);
    EXPECT_EQ(liveDescriptions, 0);
}

TEST(Framework, AssertRecordsEveryCheckInOrder)
{
    Assert a;
    // The overload without a message records an empty message. fail records a failed check, so the
    // totals are 1 pass and 2 fails.
    a.isTrue(L"first", true);
    a.isTrue(false);
    a.fail(L"third");
    ASSERT_EQ(a.getChecks().size(), 3u);
    EXPECT_TRUE(a.getChecks()[0].passed);
    EXPECT_TRUE(a.getChecks()[0].message == L"first");
    EXPECT_FALSE(a.getChecks()[1].passed);
    EXPECT_TRUE(a.getChecks()[1].message.IsEmpty());
    EXPECT_TRUE(a.getChecks()[2].message == L"third");
    EXPECT_EQ(a.getPassCount(), 1u);
    EXPECT_EQ(a.getFailCount(), 2u);
}

TEST(Framework, CStringConvertsNarrowAndWideText)
{
    CString narrow("R:\\A\\Src\\x.cpp");
    EXPECT_TRUE(narrow == L"R:\\A\\Src\\x.cpp");
    // The length counts the 14 characters of the narrow literal.
    EXPECT_EQ(narrow.GetLength(), 14u);
    CString czech("\xC4\x8D\xC3\xAD\xF0\x9F\x8E\x89");  // UTF-8 of c-caron, i-acute, an emoji
    // Multi-byte UTF-8, including a four-byte sequence, must come back out of ToUtf8 byte for
    // byte.
    EXPECT_EQ(czech.ToUtf8(), "\xC4\x8D\xC3\xAD\xF0\x9F\x8E\x89");
    EXPECT_LT(CString(L"a"), CString(L"b"));
    // A null wide pointer gives an empty string.
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
}
