// ipdump: prints an IP document as readable text, or as JSON with --json.
//
//   ipdump [--json] FILE.ip
//
// Exit status: 0 printed, 1 the file cannot be read or is not an IP
// document, 2 wrong usage. A torn or damaged tail is reported, not fatal.
#include "common/Unicode.h"
#include "converter/IpDocumentReader.h"
#include "platform/PathText.h"

#include <cstdio>
#include <string>

namespace
{
    using namespace HtmlToIp;
    using namespace HtmlToIp::detail;

    const char* AlignmentName(HorizontalAlignment a)
    {
        switch (a)
        {
        case HorizontalAlignment::Left: return "left";
        case HorizontalAlignment::Center: return "center";
        case HorizontalAlignment::Right: return "right";
        case HorizontalAlignment::Justify: return "justify";
        }
        return "left";
    }

    std::string Json(const std::wstring& text)
    {
        std::string out = "\"";
        for (unsigned char c : ToUtf8(text))
        {
            switch (c)
            {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                }
                else
                    out.push_back(static_cast<char>(c));
            }
        }
        return out + "\"";
    }

    std::string Text(const std::wstring& text) { return ToUtf8(text); }

    // "px", "%", "" for a plain number, "?" when the document did not record it.
    const char* UnitName(CssLengthUnit unit)
    {
        switch (unit)
        {
        case CssLengthUnit::Px: return "px";
        case CssLengthUnit::Percent: return "%";
        case CssLengthUnit::Number: return "";
        case CssLengthUnit::Unknown: break;
        }
        return "?";
    }

    struct TextPrinter
    {
        void operator()(const ParagraphRecord& p) const
        {
            std::printf("  paragraph");
            if (p.alignment)
                std::printf(" [%s]", AlignmentName(*p.alignment));
            if (p.width)
                std::printf(" [width %g%s]", *p.width, UnitName(p.widthUnit));
            std::printf(": %s\n", Text(p.paragraph.text).c_str());
        }
        void operator()(const HeadingRecord& h) const { std::printf("  heading %d: %s\n", h.level, Text(h.text).c_str()); }
        void operator()(const ListItemRecord& i) const
        {
            std::printf("  %*s%s %s\n", 2 * (i.depth - 1), "", Text(i.marker).c_str(), Text(i.text).c_str());
        }
        void operator()(const IpTable& t) const
        {
            std::printf("  table \"%s\" header: %s\n", Text(t.title).c_str(), Text(t.header).c_str());
            for (const auto& row : t.rows)
            {
                std::printf("    |");
                for (const auto& cell : row)
                    std::printf(" %s |", Text(cell).c_str());
                std::printf("\n");
            }
        }
        void operator()(const IpPicture& p) const
        {
            std::printf("  picture \"%s\": %zu bytes%s%s\n", Text(p.title).c_str(), p.source.size(),
                        p.errorMessage.empty() ? "" : ", error: ", Text(p.errorMessage).c_str());
        }
        void operator()(const IpLatexFormula& f) const
        {
            std::printf("  formula: %s", Text(f.formula).c_str());
            if (!f.tag.empty())
                std::printf(" [tag %s]", Text(f.tag).c_str());
            std::printf("\n");
            for (const auto& m : f.metadata)
                std::printf("    metadata: %s, %s, %s, %s\n", Text(m.field1).c_str(), Text(m.field2).c_str(),
                            Text(m.field3).c_str(), Text(m.field4).c_str());
        }
        void operator()(const LineBreakRecord&) const { std::printf("  line break\n"); }
    };

    struct JsonPrinter
    {
        std::string& out;
        void operator()(const ParagraphRecord& p) const
        {
            out += "{\"type\":\"paragraph\",\"text\":" + Json(p.paragraph.text);
            if (p.alignment)
                out += std::string(",\"alignment\":\"") + AlignmentName(*p.alignment) + "\"";
            if (p.width)
            {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.17g", *p.width);
                out += std::string(",\"width\":") + buffer + ",\"widthUnit\":\"" + UnitName(p.widthUnit) + "\"";
            }
            out += "}";
        }
        void operator()(const HeadingRecord& h) const
        {
            out += "{\"type\":\"heading\",\"level\":" + std::to_string(h.level) + ",\"text\":" + Json(h.text) + "}";
        }
        void operator()(const ListItemRecord& i) const
        {
            out += "{\"type\":\"listItem\",\"marker\":" + Json(i.marker) + ",\"depth\":" + std::to_string(i.depth) +
                   ",\"text\":" + Json(i.text) + "}";
        }
        void operator()(const IpTable& t) const
        {
            out += "{\"type\":\"table\",\"title\":" + Json(t.title) + ",\"header\":" + Json(t.header) + ",\"rows\":[";
            for (std::size_t r = 0; r < t.rows.size(); ++r)
            {
                out += r ? ",[" : "[";
                for (std::size_t c = 0; c < t.rows[r].size(); ++c)
                    out += (c ? "," : "") + Json(t.rows[r][c]);
                out += "]";
            }
            out += "]}";
        }
        void operator()(const IpPicture& p) const
        {
            out += "{\"type\":\"picture\",\"title\":" + Json(p.title) + ",\"bytes\":" +
                   std::to_string(p.source.size()) + ",\"error\":" + Json(p.errorMessage) + "}";
        }
        void operator()(const IpLatexFormula& f) const
        {
            out += "{\"type\":\"formula\",\"formula\":" + Json(f.formula) + ",\"tag\":" + Json(f.tag) +
                   ",\"metadata\":[";
            for (std::size_t i = 0; i < f.metadata.size(); ++i)
            {
                const auto& m = f.metadata[i];
                out += (i ? ",[" : "[") + Json(m.field1) + "," + Json(m.field2) + "," + Json(m.field3) + "," +
                       Json(m.field4) + "]";
            }
            out += "]}";
        }
        void operator()(const LineBreakRecord&) const { out += "{\"type\":\"lineBreak\"}"; }
    };
}

int main(int argc, char** argv)
{
    bool json = false;
    std::string file;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--json")
            json = true;
        else if (arg.size() > 1 && arg[0] == '-')
            file.clear(), i = argc;
        else if (file.empty())
            file = arg;
        else
            file.clear(), i = argc;
    }
    if (file.empty())
    {
        std::fprintf(stderr, "usage: ipdump [--json] FILE.ip\n");
        return 2;
    }
    auto document = ReadIpDocument(platform::PathFromWide(FromUtf8(file)));
    if (!document)
    {
        std::fprintf(stderr, "ipdump: %s\n", ToUtf8(ErrorText(document.error())).c_str());
        return 1;
    }
    const bool torn = document->committedSize < document->fileSize;
    if (json)
    {
        std::string out = "{\"formatVersion\":\"" + std::to_string(document->header.major) + "." +
                          std::to_string(document->header.minor) + "\",\"documentGuid\":" +
                          Json(FormatGuid(document->header.documentGuid)) +
                          ",\"damagedTailBytes\":" + std::to_string(document->fileSize - document->committedSize) +
                          ",\"sections\":[";
        for (std::size_t s = 0; s < document->sections.size(); ++s)
        {
            const auto& section = document->sections[s];
            out += (s ? "," : "") + std::string("{\"number\":") + std::to_string(section.number) +
                   ",\"name\":" + Json(section.start.name) + ",\"content\":[";
            for (std::size_t r = 0; r < section.records.size(); ++r)
            {
                if (r)
                    out += ",";
                std::visit(JsonPrinter{out}, section.records[r]);
            }
            out += "]}";
        }
        out += "]}\n";
        std::fputs(out.c_str(), stdout);
    }
    else
    {
        std::printf("IP document, format %u.%u, GUID %s, %zu sections\n", document->header.major,
                    document->header.minor, ToUtf8(FormatGuid(document->header.documentGuid)).c_str(),
                    document->sections.size());
        for (const auto& section : document->sections)
        {
            std::printf("%s\n", ToUtf8(section.start.name).c_str());
            for (const auto& record : section.records)
                std::visit(TextPrinter{}, record);
            std::printf("end of %s\n", ToUtf8(section.end.name).c_str());
        }
    }
    if (torn)
        std::fprintf(stderr, "ipdump: %llu bytes at the end are incomplete or damaged and were not read\n",
                     static_cast<unsigned long long>(document->fileSize - document->committedSize));
    return 0;
}
