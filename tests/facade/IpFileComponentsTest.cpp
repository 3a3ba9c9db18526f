// The content records are values: a copy holds the same fields, and a move
// hands the buffers over instead of copying them. A record whose move quietly
// copies doubles a long document's memory each time the sequence holding it
// grows.
#include <HtmlToIp/IpFileComponents.h>

#include "walker/ContentRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace HtmlToIp;

namespace
{
    // At 200 characters the text is stored on the heap, so a string that is moved keeps the same
    // data() pointer, and the tests compare that pointer.
    const std::wstring kLongText(200, L'x'); // beyond any short-string buffer

    // The one buffer of each kind that a test follows through moves.
    const wchar_t* Buffer(const IpParagraph& r) { return r.text.data(); }
    const wchar_t* Buffer(const IpTable& r) { return r.html.data(); }
    const wchar_t* Buffer(const IpPicture& r) { return r.errorMessage.data(); }
    const wchar_t* Buffer(const IpLatexFormula& r) { return r.formula.data(); }
    const wchar_t* Buffer(const IpSectionStart& r) { return r.name.data(); }
    const wchar_t* Buffer(const IpSectionEnd& r) { return r.name.data(); }

    // Each Filled sets the followed buffer to kLongText. Where the record has a container field
    // (rows, source, metadata), it fills that too, so a move also has to carry those.
    IpParagraph Filled(IpParagraph r) { r.text = kLongText; return r; }
    IpTable Filled(IpTable r) { r.html = kLongText; r.rows = {{L"a", L"b"}}; return r; }
    IpPicture Filled(IpPicture r) { r.errorMessage = kLongText; r.source = {1, 2, 3}; return r; }
    IpLatexFormula Filled(IpLatexFormula r) { r.formula = kLongText; r.metadata = {{L"Length", L"mm", L"3", L""}}; return r; }
    IpSectionStart Filled(IpSectionStart r) { r.name = kLongText; return r; }
    IpSectionEnd Filled(IpSectionEnd r) { r.name = kLongText; return r; }

    // The fixture is empty. TYPED_TEST_SUITE runs every TYPED_TEST below once for each record kind
    // in RecordKinds.
    template <typename Record>
    class ContentRecordValue : public testing::Test
    {
    };
    using RecordKinds = testing::Types<IpParagraph, IpTable, IpPicture, IpLatexFormula, IpSectionStart, IpSectionEnd>;
    TYPED_TEST_SUITE(ContentRecordValue, RecordKinds);

    // The data() pointer is equal before and after a move only if the string's heap buffer was
    // handed over rather than allocated again. This is checked for both move construction and move
    // assignment.
    TYPED_TEST(ContentRecordValue, MoveHandsTheBuffersOver)
    {
        TypeParam source = Filled(TypeParam{});
        const wchar_t* buffer = Buffer(source);
        TypeParam moved(std::move(source));
        EXPECT_EQ(Buffer(moved), buffer);

        TypeParam assigned;
        buffer = Buffer(moved);
        assigned = std::move(moved);
        EXPECT_EQ(Buffer(assigned), buffer);
    }

    // The copy must hold equal text in a buffer of its own, so its pointer differs from the
    // source's.
    TYPED_TEST(ContentRecordValue, CopyHoldsTheSameText)
    {
        const TypeParam source = Filled(TypeParam{});
        TypeParam copy(source);
        EXPECT_EQ(std::wstring(Buffer(copy)), kLongText);
        EXPECT_NE(Buffer(copy), Buffer(source));
        TypeParam assigned;
        assigned = source;
        EXPECT_EQ(std::wstring(Buffer(assigned)), kLongText);
    }

    // A hundred emplace_back calls make the vector reallocate several times. On reallocation
    // std::vector moves its elements only if the move constructor cannot throw, or if there is no
    // copy constructor; otherwise it copies them, and the first record's pointer would change.
    TYPED_TEST(ContentRecordValue, GrowingSequenceMovesItsRecords)
    {
        std::vector<TypeParam> records;
        records.push_back(Filled(TypeParam{}));
        const wchar_t* buffer = Buffer(records.front());
        for (int i = 0; i < 100; ++i)
            records.emplace_back();
        EXPECT_EQ(Buffer(records.front()), buffer);
    }

    // ContentRecord is a std::variant, since std::get selects its alternatives by type. The
    // variant's own move must carry both a ParagraphRecord's paragraph and an IpTable across the
    // reallocations caused by the line-break records.
    TEST(WalkerRecords, GrowingSequenceMovesItsRecords)
    {
        std::vector<detail::ContentRecord> records;
        detail::ParagraphRecord paragraphRecord;
        paragraphRecord.paragraph = Filled(IpParagraph{});
        records.emplace_back(std::move(paragraphRecord));
        const wchar_t* paragraph = Buffer(std::get<detail::ParagraphRecord>(records.front()).paragraph);
        records.emplace_back(Filled(IpTable{}));
        const wchar_t* table = Buffer(std::get<IpTable>(records.back()));
        for (int i = 0; i < 100; ++i)
            records.emplace_back(detail::LineBreakRecord{});
        EXPECT_EQ(Buffer(std::get<detail::ParagraphRecord>(records.front()).paragraph), paragraph);
        EXPECT_EQ(Buffer(std::get<IpTable>(records[1])), table);
    }
}
