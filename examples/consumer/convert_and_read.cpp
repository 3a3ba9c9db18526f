// Converts an HTML page into an IP document in a scratch directory, reads it
// back through the public reader API and prints it.
//   convert_and_read PAGE.html
// Exit status 0 when the document reads back as one intact section that
// begins with the page's heading.
#include <HtmlToIp/HtmlToIpConverter.h>
#include <HtmlToIp/IpDocument.h>
#include <HtmlToIp/Version.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: convert_and_read PAGE.html\n";
        return 2;
    }
    // String-literal concatenation joins the header macro into the text; LibraryVersion() reports
    // the linked library, so a mismatch between the two shows here.
    std::cout << "HtmlToIp " << HtmlToIp::LibraryVersion() << " (headers " HTMLTOIP_VERSION_STRING ")\n";

    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "htmltoip-convert-and-read";
    // Cleared first so files from an earlier run cannot be read back as this one's.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    const std::filesystem::path ip = scratch / "page.ip";

    HtmlToIp::HtmlToIpConverter converter(L""); // the built-in style sheet
    // Convert returns an empty string on success and error text otherwise.
    const std::wstring error = converter.Convert(std::filesystem::path(argv[1]).wstring(), ip.wstring());
    if (!error.empty())
    {
        std::wcerr << L"conversion failed: " << error << L"\n";
        return 1;
    }

    HtmlToIp::IpDocument document;
    const HtmlToIp::IpReadResult result = document.Load(ip.wstring());
    // The result converts to true only when loading succeeded; otherwise its message says why.
    if (!result)
    {
        std::wcerr << result.message << L"\n";
        return 1;
    }
    const HtmlToIp::IpFormatVersion format = document.FormatVersion();
    std::cout << "format " << format.major << "." << format.minor << ", " << document.SectionCount()
              << " section(s)\n";
    for (const HtmlToIp::IpSection section : document.Sections())
    {
        std::cout << "section " << section.Number() << ": " << section.RecordCount() << " records\n";
        for (const HtmlToIp::IpRecord record : section.Records())
        {
            // Table() gives a pointer only for table records; other records print their kind as a
            // number and their text length.
            if (const HtmlToIp::IpTable* table = record.Table())
                std::cout << "  table with " << table->rows.size() << " body row(s)\n";
            else
                std::cout << "  record of kind " << static_cast<int>(record.Kind()) << ", "
                          << record.Text().size() << " characters\n";
        }
    }

    const HtmlToIp::IpRecord first = document.Section(0).Record(0);
    // The page passes only if its first record is a heading whose text is exactly Hello and the
    // document has one intact section.
    const bool expected = document.IsIntact() && document.SectionCount() == 1 &&
                          first.Kind() == HtmlToIp::IpRecordKind::Heading && first.Text() == L"Hello";
    // The scratch directory is removed before the verdict, whatever the outcome.
    std::filesystem::remove_all(scratch);
    std::cout << (expected ? "read back as expected\n" : "NOT as expected\n");
    return expected ? 0 : 1;
}
