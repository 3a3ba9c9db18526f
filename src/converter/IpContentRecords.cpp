/*
 * Serialises a Section to bytes and reads it back. EncodeSection writes the section number, a
 * record count that includes start and end markers, and then each record framed as a 16-bit kind
 * plus a 32-bit body length that is patched in after the Encoder visitor writes the body.
 * DecodeSection gives each body its own reader, so a record of unknown kind is skipped by its
 * length, and it rejects the payload when a marker is missing, a body is malformed or bytes are
 * left over. Texts are UTF-8 with a 32-bit byte length in front.
 */
#include "converter/IpContentRecords.h"

#include "common/Unicode.h"
#include "converter/ByteCodec.h"

#include <cmath>
#include <cstdio>

namespace HtmlToIp::detail
{
    namespace
    {
        // These values are written into the payload, so changing one makes existing data decode as
        // a different kind or be skipped.
        enum RecordKind : std::uint16_t
        {
            kSectionStart = 1,
            kSectionEnd = 2,
            kParagraph = 3,
            kHeading = 4,
            kListItem = 5,
            kTable = 6,
            kPicture = 7,
            kFormula = 8,
            kLineBreak = 9,
        };

        // Written when a paragraph has no alignment; the decoder accepts only 0 to 3 as
        // alignments, so this and any other byte decode as none.
        constexpr std::uint8_t kNoAlignment = 0xFF;

        // As w.Bytes(ToUtf8(text)), without the text's copy: a section's texts are most of its bytes.
        void Text(ByteWriter& w, const std::wstring& text)
        {
            // A zero length goes in first and is patched once the UTF-8 size is known, excluding
            // the 4-byte prefix itself: L"é" becomes 2 bytes, so the prefix reads 2.
            const std::size_t length = w.Size();
            w.U32(0);
            AppendAsUtf8(w.bytes, text);
            w.PatchU32(length, static_cast<std::uint32_t>(w.Size() - length - 4));
        }
        std::wstring Text(ByteReader& r) { return FromUtf8(r.Bytes()); }

        // The order of fields in each body must match DecodeRecord exactly, since nothing in a
        // body is tagged.
        struct Encoder
        {
            ByteWriter& w;

            void operator()(const ParagraphRecord& p) const
            {
                Text(w, p.paragraph.text);
                w.U8(p.alignment ? static_cast<std::uint8_t>(*p.alignment) : kNoAlignment);
                // The flag and the 8-byte number are always written, with 0.0 when there is no
                // width, so the fields after them sit at fixed offsets.
                w.U8(p.width ? 1 : 0);
                w.F64(p.width.value_or(0.0));
                // Format 1 had no unit byte; DecodeRecord reads it only for major version 2 and
                // up.
                w.U8(static_cast<std::uint8_t>(p.widthUnit));
            }
            void operator()(const HeadingRecord& h) const
            {
                w.U8(static_cast<std::uint8_t>(h.level));
                Text(w, h.text);
            }
            void operator()(const ListItemRecord& item) const
            {
                Text(w, item.marker);
                w.U16(static_cast<std::uint16_t>(item.depth));
                Text(w, item.text);
            }
            void operator()(const IpTable& t) const
            {
                Text(w, t.title);
                Text(w, t.header);
                // Each row carries its own cell count, so rows may differ in length.
                w.U32(static_cast<std::uint32_t>(t.rows.size()));
                for (const auto& row : t.rows)
                {
                    w.U32(static_cast<std::uint32_t>(row.size()));
                    for (const auto& cell : row)
                        Text(w, cell);
                }
                Text(w, t.html);
            }
            void operator()(const IpPicture& p) const
            {
                Text(w, p.title);
                Text(w, p.errorMessage);
                w.Bytes(std::string_view(reinterpret_cast<const char*>(p.source.data()), p.source.size()));
            }
            void operator()(const IpLatexFormula& f) const
            {
                Text(w, f.formula);
                Text(w, f.tag);
                w.U32(static_cast<std::uint32_t>(f.metadata.size()));
                for (const auto& m : f.metadata)
                {
                    Text(w, m.field1);
                    Text(w, m.field2);
                    Text(w, m.field3);
                    Text(w, m.field4);
                }
            }
            // A line break has an empty body, so its record is just the 6 framing bytes.
            void operator()(const LineBreakRecord&) const {}
        };

        // The table is indexed by the variant's alternative index, so its order must follow the
        // order of ContentRecord's alternatives.
        std::uint16_t KindOf(const ContentRecord& record)
        {
            static constexpr std::uint16_t kinds[] = {kParagraph, kHeading, kListItem, kTable,
                                                      kPicture,   kFormula, kLineBreak};
            return kinds[record.index()];
        }

        // Every record costs at least 6 bytes, a 2-byte kind and a 4-byte length, and
        // DecodeSection uses that minimum to bound the record count.
        void PutRecord(ByteWriter& w, std::uint16_t kind, const auto& writeBody)
        {
            w.U16(kind);
            const std::size_t lengthAt = w.Size();
            w.U32(0);
            writeBody();
            w.PatchU32(lengthAt, static_cast<std::uint32_t>(w.Size() - lengthAt - 4));
        }

        // Any byte above 2 decodes as Unknown instead of failing the record.
        CssLengthUnit DecodeUnit(std::uint8_t unit)
        {
            switch (unit)
            {
            case 0: return CssLengthUnit::Number;
            case 1: return CssLengthUnit::Px;
            case 2: return CssLengthUnit::Percent;
            default: return CssLengthUnit::Unknown;
            }
        }

        // The reader covers only this record's body, so over-reading fails it without touching the
        // section reader; unknown kinds return nullopt, which the caller skips.
        std::optional<ContentRecord> DecodeRecord(std::uint16_t kind, ByteReader& r, std::uint16_t formatMajor)
        {
            switch (kind)
            {
            case kParagraph:
            {
                ParagraphRecord p;
                p.paragraph.text = Text(r);
                const std::uint8_t align = r.U8();
                // Values above 3, kNoAlignment included, leave the alignment empty.
                if (align <= 3)
                    p.alignment = static_cast<HorizontalAlignment>(align);
                const bool hasWidth = r.U8() != 0;
                // The width is read even when the flag is clear, to keep the reader past its 8
                // bytes.
                const double width = r.F64();
                // Version 1 stored the number alone.
                p.widthUnit = formatMajor >= 2 ? DecodeUnit(r.U8()) : CssLengthUnit::Unknown;
                if (hasWidth)
                    p.width = width;
                return p;
            }
            case kHeading:
            {
                HeadingRecord h;
                h.level = r.U8();
                h.text = Text(r);
                return h;
            }
            case kListItem:
            {
                ListItemRecord item;
                item.marker = Text(r);
                item.depth = r.U16();
                item.text = Text(r);
                return item;
            }
            case kTable:
            {
                IpTable t;
                t.title = Text(r);
                t.header = Text(r);
                const std::uint32_t rows = r.U32();
                // The loop stops as soon as the reader has failed, so a truncated body does not
                // keep adding empty cells.
                for (std::uint32_t i = 0; i < rows && r.ok(); ++i)
                {
                    const std::uint32_t cells = r.U32();
                    if (cells > r.Remaining() / 4) // each cell needs at least its length
                    {
                        r.Fail();
                        break;
                    }
                    auto& row = t.rows.emplace_back();
                    for (std::uint32_t j = 0; j < cells && r.ok(); ++j)
                        row.push_back(Text(r));
                }
                t.html = Text(r);
                return t;
            }
            case kPicture:
            {
                IpPicture p;
                p.title = Text(r);
                p.errorMessage = Text(r);
                const std::string_view bytes = r.Bytes();
                p.source.assign(bytes.begin(), bytes.end());
                return p;
            }
            case kFormula:
            {
                IpLatexFormula f;
                f.formula = Text(r);
                f.tag = Text(r);
                const std::uint32_t count = r.U32();
                // Each item holds four texts of at least 4 bytes each, so at least 16 bytes: 64
                // bytes left allow at most 4 items, and a larger count fails the body.
                if (count > r.Remaining() / 16)
                {
                    r.Fail();
                    return f;
                }
                for (std::uint32_t i = 0; i < count && r.ok(); ++i)
                {
                    MetadataItem m;
                    m.field1 = Text(r);
                    m.field2 = Text(r);
                    m.field3 = Text(r);
                    m.field4 = Text(r);
                    f.metadata.push_back(std::move(m));
                }
                return f;
            }
            case kLineBreak:
                return LineBreakRecord{};
            default:
                return std::nullopt;
            }
        }
    }

    // The number is padded to at least three digits: 7 gives "section_007", while 1234 gives
    // "section_1234".
    std::wstring SectionName(std::uint32_t number)
    {
        wchar_t buffer[32];
        std::swprintf(buffer, 32, L"section_%03u", static_cast<unsigned>(number));
        return buffer;
    }

    std::string EncodeSection(const Section& section)
    {
        ByteWriter w;
        w.U32(section.number);
        // The +2 counts the start and end markers around the content records.
        w.U32(static_cast<std::uint32_t>(section.records.size() + 2));
        PutRecord(w, kSectionStart, [&] { Text(w, section.start.name); });
        for (const auto& record : section.records)
            PutRecord(w, KindOf(record), [&] { std::visit(Encoder{w}, record); });
        PutRecord(w, kSectionEnd, [&] { Text(w, section.end.name); });
        return std::move(w.bytes);
    }

    std::optional<Section> DecodeSection(std::string_view payload, std::uint16_t formatMajor)
    {
        ByteReader r(payload);
        Section section;
        section.number = r.U32();
        const std::uint32_t count = r.U32();
        // Fewer than 2 records cannot hold both markers, and since each record takes at least 6
        // bytes, a 60-byte payload can hold at most 10.
        if (!r.ok() || count < 2 || count > payload.size() / 6)
            return std::nullopt;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint16_t kind = r.U16();
            // The outer reader moves past the whole body whatever its kind, which is what lets
            // unknown kinds be skipped.
            ByteReader body(r.Bytes());
            if (!r.ok())
                return std::nullopt;
            const bool first = i == 0;
            const bool last = i + 1 == count;
            if (first || last)
            {
                // Only the first record may be a start marker and only the last an end marker;
                // these kinds in the middle reach DecodeRecord, which does not know them, so they
                // are dropped.
                if (kind != (first ? kSectionStart : kSectionEnd))
                    return std::nullopt;
                (first ? section.start.name : section.end.name) = Text(body);
            }
            else if (auto record = DecodeRecord(kind, body, formatMajor))
            {
                section.records.push_back(std::move(*record));
            }
            // Records of unknown kinds are skipped: their length is known.
            if (!body.ok())
                return std::nullopt;
        }
        // Bytes left after the count's last record make the payload invalid.
        if (!r.AtEnd())
            return std::nullopt;
        return section;
    }

    // Reads only the leading 4 bytes and checks nothing else in the payload.
    std::optional<std::uint32_t> PeekSectionNumber(std::string_view payload)
    {
        ByteReader r(payload);
        const std::uint32_t number = r.U32();
        if (!r.ok())
            return std::nullopt;
        return number;
    }
}
