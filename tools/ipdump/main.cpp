// ipdump: prints an IP document as readable text, or as JSON with --json,
// or writes one standalone HTML page of it with --html.
//
//   ipdump [--json | --html OUT.html [--katex DIR]] FILE.ip
//
// Exit status: 0 printed, 1 the file cannot be read or is not an IP
// document, 2 wrong usage. A torn or damaged tail is reported, not fatal.
// Built on the library's public headers only.
#include "HtmlPage.h"

#include <HtmlToIp/IpDocument.h>
#include <HtmlToIp/Version.h>

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
    using namespace HtmlToIp;

    // Converts the library's wide strings to UTF-8 through pugixml, so every name, text and field
    // that is printed or put into JSON goes through this one conversion.
    std::string Text(const std::wstring& text) { return pugi::as_utf8(text); }

    // Gives the same word for an alignment in both the text and the JSON output. The return after
    // the switch catches any value outside the four named cases, so the function always returns a
    // word.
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

    // Builds a quoted JSON string literal from the UTF-8 form of text. Walking bytes as unsigned
    // char lets multi-byte UTF-8 sequences (bytes 0x80 and up) pass through unchanged instead of
    // being caught by the control-character test.
    std::string Json(const std::wstring& text)
    {
        std::string out = "\"";
        for (unsigned char c : Text(text))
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

    // "px", "%", "" for a plain number, "?" when the document did not record it.
    const char* UnitName(IpLengthUnit unit)
    {
        switch (unit)
        {
        case IpLengthUnit::Px: return "px";
        case IpLengthUnit::Percent: return "%";
        case IpLengthUnit::Number: return "";
        case IpLengthUnit::Unknown: break;
        }
        return "?";
    }

    // Prints one indented line per record, with extra lines for table rows and formula metadata. A
    // None record prints nothing.
    void PrintText(const IpRecord& record)
    {
        switch (record.Kind())
        {
        case IpRecordKind::None: break;
        case IpRecordKind::Paragraph:
            std::printf("  paragraph");
            // Alignment and width are optional, and each bracket appears only when the document
            // recorded that value. %g prints a width of 50 as "50" and 12.5 as "12.5".
            if (const auto alignment = record.Alignment())
                std::printf(" [%s]", AlignmentName(*alignment));
            if (const auto width = record.Width())
                std::printf(" [width %g%s]", *width, UnitName(record.WidthUnit()));
            std::printf(": %s\n", Text(record.Text()).c_str());
            break;
        case IpRecordKind::Heading:
            std::printf("  heading %d: %s\n", record.HeadingLevel(), Text(record.Text()).c_str());
            break;
        case IpRecordKind::ListItem:
            // Indents two spaces per level below the first by padding an empty string to that
            // width. Depth 1 adds nothing, and depth 3 adds four spaces after the common two.
            std::printf("  %*s%s %s\n", 2 * (record.ListDepth() - 1), "", Text(record.ListMarker()).c_str(),
                        Text(record.Text()).c_str());
            break;
        case IpRecordKind::Table:
        {
            // The pointer is dereferenced without a check, so a record of kind Table is expected
            // to carry a table. The same holds for Picture and Formula below.
            const IpTable& t = *record.Table();
            std::printf("  table \"%s\" header: %s\n", Text(t.title).c_str(), Text(t.header).c_str());
            for (const auto& row : t.rows)
            {
                std::printf("    |");
                for (const auto& cell : row)
                    std::printf(" %s |", Text(cell).c_str());
                std::printf("\n");
            }
            break;
        }
        case IpRecordKind::Picture:
        {
            const IpPicture& p = *record.Picture();
            // Only the size of the picture's source is shown, never its bytes. The ", error: "
            // part appears only when errorMessage is non-empty.
            std::printf("  picture \"%s\": %zu bytes%s%s\n", Text(p.title).c_str(), p.source.size(),
                        p.errorMessage.empty() ? "" : ", error: ", Text(p.errorMessage).c_str());
            break;
        }
        case IpRecordKind::Formula:
        {
            const IpLatexFormula& f = *record.Formula();
            std::printf("  formula: %s", Text(f.formula).c_str());
            if (!f.tag.empty())
                std::printf(" [tag %s]", Text(f.tag).c_str());
            std::printf("\n");
            // Each metadata entry prints its four fields on its own line under the formula.
            for (const auto& m : f.metadata)
                std::printf("    metadata: %s, %s, %s, %s\n", Text(m.field1).c_str(), Text(m.field2).c_str(),
                            Text(m.field3).c_str(), Text(m.field4).c_str());
            break;
        }
        case IpRecordKind::LineBreak: std::printf("  line break\n"); break;
        }
    }

    // Appends one JSON object for the record to out, with the same fields as the text output. The
    // caller adds the separating commas.
    void AppendJson(std::string& out, const IpRecord& record)
    {
        switch (record.Kind())
        {
        case IpRecordKind::None: break;
        case IpRecordKind::Paragraph:
            out += "{\"type\":\"paragraph\",\"text\":" + Json(record.Text());
            if (const auto alignment = record.Alignment())
                out += std::string(",\"alignment\":\"") + AlignmentName(*alignment) + "\"";
            if (const auto width = record.Width())
            {
                char buffer[32];
                // %.17g prints enough significant digits to read the same double back, and 32
                // bytes hold any such number.
                std::snprintf(buffer, sizeof buffer, "%.17g", *width);
                out += std::string(",\"width\":") + buffer + ",\"widthUnit\":\"" + UnitName(record.WidthUnit()) + "\"";
            }
            out += "}";
            break;
        case IpRecordKind::Heading:
            out += "{\"type\":\"heading\",\"level\":" + std::to_string(record.HeadingLevel()) +
                   ",\"text\":" + Json(record.Text()) + "}";
            break;
        case IpRecordKind::ListItem:
            out += "{\"type\":\"listItem\",\"marker\":" + Json(record.ListMarker()) +
                   ",\"depth\":" + std::to_string(record.ListDepth()) + ",\"text\":" + Json(record.Text()) + "}";
            break;
        case IpRecordKind::Table:
        {
            const IpTable& t = *record.Table();
            out += "{\"type\":\"table\",\"title\":" + Json(t.title) + ",\"header\":" + Json(t.header) + ",\"rows\":[";
            // A comma goes before every row and cell after the first, so the arrays never end with
            // a trailing comma.
            for (std::size_t r = 0; r < t.rows.size(); ++r)
            {
                out += r ? ",[" : "[";
                for (std::size_t c = 0; c < t.rows[r].size(); ++c)
                    out += (c ? "," : "") + Json(t.rows[r][c]);
                out += "]";
            }
            out += "]}";
            break;
        }
        case IpRecordKind::Picture:
        {
            const IpPicture& p = *record.Picture();
            // Unlike the text output, "error" is always present and holds an empty string when the
            // picture has no error.
            out += "{\"type\":\"picture\",\"title\":" + Json(p.title) + ",\"bytes\":" +
                   std::to_string(p.source.size()) + ",\"error\":" + Json(p.errorMessage) + "}";
            break;
        }
        case IpRecordKind::Formula:
        {
            const IpLatexFormula& f = *record.Formula();
            out += "{\"type\":\"formula\",\"formula\":" + Json(f.formula) + ",\"tag\":" + Json(f.tag) +
                   ",\"metadata\":[";
            for (std::size_t i = 0; i < f.metadata.size(); ++i)
            {
                const auto& m = f.metadata[i];
                out += (i ? ",[" : "[") + Json(m.field1) + "," + Json(m.field2) + "," + Json(m.field3) + "," +
                       Json(m.field4) + "]";
            }
            out += "]}";
            break;
        }
        case IpRecordKind::LineBreak: out += "{\"type\":\"lineBreak\"}"; break;
        }
    }

    // Builds the whole document as one JSON object in memory and writes it with a single fputs.
    // damagedTailBytes is FileSize minus IntactSize, so a 1000-byte file with 960 intact bytes
    // gives 40.
    void PrintJson(const IpDocument& document)
    {
        const IpFormatVersion version = document.FormatVersion();
        std::string out = "{\"formatVersion\":\"" + std::to_string(version.major) + "." +
                          std::to_string(version.minor) + "\",\"documentGuid\":" + Json(document.DocumentGuid()) +
                          ",\"damagedTailBytes\":" + std::to_string(document.FileSize() - document.IntactSize()) +
                          ",\"damagedBytes\":" + std::to_string(document.DamagedBytes()) +
                          ",\"sections\":[";
        // firstSection and firstRecord keep commas only between elements, the same way AppendJson
        // does for rows.
        bool firstSection = true;
        for (const IpSection section : document.Sections())
        {
            out += (firstSection ? "" : ",") + std::string("{\"number\":") + std::to_string(section.Number()) +
                   ",\"name\":" + Json(section.Name()) + ",\"content\":[";
            firstSection = false;
            bool firstRecord = true;
            for (const IpRecord record : section.Records())
            {
                if (!firstRecord)
                    out += ",";
                firstRecord = false;
                AppendJson(out, record);
            }
            out += "]}";
        }
        out += "]}\n";
        std::fputs(out.c_str(), stdout);
    }

    // Prints a header line, then each section framed by its name and its end name, with the
    // records in between.
    void PrintText(const IpDocument& document)
    {
        const IpFormatVersion version = document.FormatVersion();
        // The version numbers are converted to unsigned so they match %u.
        std::printf("IP document, format %u.%u, GUID %s, %zu sections\n", unsigned{version.major},
                    unsigned{version.minor}, Text(document.DocumentGuid()).c_str(), document.SectionCount());
        for (const IpSection section : document.Sections())
        {
            std::printf("%s\n", Text(section.Name()).c_str());
            for (const IpRecord record : section.Records())
                PrintText(record);
            std::printf("end of %s\n", Text(section.EndName()).c_str());
        }
    }
}

namespace
{
    // Printed to stderr with exit status 2 whenever the arguments cannot be used.
    const char* const kUsage = "usage: ipdump [--json | --html OUT.html [--katex DIR]] FILE.ip\n"
                               "       ipdump --version\n";

    // Writes the page beside its final name first, so that a failure never
    // leaves a half-written page behind.
    bool WriteHtmlPage(const IpDocument& document, const std::string& katex, const std::string& output)
    {
        std::string page, error;
        if (!ipdump::BuildHtmlPage(document, katex, page, error))
        {
            std::fprintf(stderr, "ipdump: Error: %s\n", error.c_str());
            return false;
        }
        // The partial file sits beside the target, so page.html is written as page.html.partial
        // and then renamed over page.html.
        const std::string partial = output + ".partial";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << page;
            out.close();
            // The stream is closed before the check, so an error while flushing the last data is
            // caught as well.
            if (!out)
            {
                std::remove(partial.c_str());
                std::fprintf(stderr, "ipdump: Error: Could not write %s\n", output.c_str());
                return false;
            }
        }
        // If the rename fails, the partial file is removed and any earlier page at output is left
        // untouched.
        if (std::rename(partial.c_str(), output.c_str()) != 0)
        {
            std::remove(partial.c_str());
            std::fprintf(stderr, "ipdump: Error: Could not write %s\n", output.c_str());
            return false;
        }
        return true;
    }
}

// Options may come in any order, and a repeated --html or --katex keeps its last value. An unknown
// option starting with '-', or a second file name, clears file and stops parsing, which leads to
// the usage error. A lone "-" counts as a file name.
int main(int argc, char** argv)
{
    bool json = false;
    std::string file, html, katex = ipdump::kDefaultKatexDirectory;
    for (int i = 1; i < argc; ++i)
    {
        // --html or --katex with no value after it fails the i + 1 < argc test and falls to the
        // unknown-option branch.
        const std::string arg = argv[i];
        if (arg == "--json")
            json = true;
        else if ((arg == "--html" || arg == "--katex") && i + 1 < argc)
            (arg == "--html" ? html : katex) = argv[++i];
        else if (arg == "--version")
        {
            // --version exits at once, but only if parsing reaches it before a bad argument ends
            // the loop.
            std::printf("ipdump %s\n", LibraryVersion());
            return 0;
        }
        else if (arg.size() > 1 && arg[0] == '-')
            file.clear(), i = argc;
        else if (file.empty())
            file = arg;
        else
            file.clear(), i = argc;
    }
    // --json and --html each choose an output, so asking for both is a usage error, as is giving
    // no file.
    if (file.empty() || (json && !html.empty()))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    IpDocument document;
    // The argument is treated as UTF-8 and widened for the library's wide-path Load.
    const IpReadResult result = document.Load(pugi::as_wide(file));
    // A failed load reports the library's message and exits with status 1 before any output is
    // written.
    if (!result)
    {
        std::fprintf(stderr, "ipdump: %s\n", Text(result.message).c_str());
        return 1;
    }
    // Exactly one output is produced: the HTML page, JSON, or text.
    if (!html.empty())
    {
        if (!WriteHtmlPage(document, katex, html))
            return 1;
    }
    else if (json)
        PrintJson(document);
    else
        PrintText(document);
    // Damage is reported only after the output and only on stderr, so stdout still holds valid
    // JSON or text. Damaged files still exit with 0.
    if (document.DamagedBytes() > 0)
        std::fprintf(stderr, "ipdump: %llu bytes of damaged frames in the middle were skipped\n",
                     static_cast<unsigned long long>(document.DamagedBytes()));
    // The unread tail is the file size minus the intact size, the same number given as
    // damagedTailBytes in the JSON.
    if (document.IntactSize() < document.FileSize())
        std::fprintf(stderr, "ipdump: %llu bytes at the end are incomplete or damaged and were not read\n",
                     static_cast<unsigned long long>(document.FileSize() - document.IntactSize()));
    return 0;
}
