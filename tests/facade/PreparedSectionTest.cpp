// Prepare and Append: the conversion of one file split into the part that
// may run on many threads and the part that writes. Together they must give
// what Convert gives, text for text and byte for byte.
#include <HtmlToIp/HtmlToIpConverter.h>

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // Creates the parent folders first. Binary mode keeps the bytes as given, with no newline
    // translation.
    void WriteFile(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Gives nullopt for a path that is missing, is a folder or cannot be opened. An output path
    // that is a folder therefore compares as no document at all.
    std::optional<std::string> ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!fs::is_regular_file(path) || !in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The document's bytes with its GUID, creation time and the header's
    // CRC (bytes 16 to 47) blanked: they differ between any two documents.
    std::optional<std::string> DocumentBytes(const fs::path& ip)
    {
        // A file shorter than 48 bytes, such as "not a document", is returned unchanged. In a
        // longer one, the 32 bytes from offset 16 are replaced by 32 zero bytes.
        std::optional<std::string> bytes = ReadFile(ip);
        if (bytes && bytes->size() >= 48)
            bytes->replace(16, 32, 32, '\0');
        return bytes;
    }

    // Collects the relative path of every file and folder under dir into a sorted set, so two runs
    // compare by what exists, whatever order the iteration visits entries in.
    std::set<std::string> FileNames(const fs::path& dir)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.insert(fs::relative(entry.path(), dir).string());
        return names;
    }

    // Any text containing "Error" counts, including a warning followed by an error.
    bool IsError(const std::wstring& text) { return text.find(L"Error") != std::wstring::npos; }

    const char* const kPlainPage = "<h1>Seed</h1><p>An earlier section.</p>";
    // One paragraph or element of each kind the converter handles: heading, a paragraph with a
    // class, bold, a list, a table, a span with class latex, and an inline data image.
    const char* const kMixedPage =
        "<h2>Heading</h2><p class=\"note\">Intro with <b>bold</b> text</p>"
        "<ul><li>One</li><li>Two</li></ul>"
        "<table><tr><th>H</th></tr><tr><td>cell</td></tr></table>"
        "<p>Before <span class=\"latex\">E = mc^2</span> after</p>"
        "<img src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\" alt=\"Dot\"/>";

    // 600 nested div elements that are never closed, used by the depth-warning case.
    std::string DeepPage()
    {
        std::string html = "<body>";
        for (int i = 0; i < 600; ++i)
            html += "<div>";
        return html + "deep text</body>";
    }

    // One way of running a conversion: the whole of it, or its two halves.
    using Conversion = std::function<std::wstring(HtmlToIp::HtmlToIpConverter&, const std::wstring&, const std::wstring&)>;

    const Conversion kConvert = [](HtmlToIp::HtmlToIpConverter& converter, const std::wstring& html,
                                   const std::wstring& ip) { return converter.Convert(html, ip); };
    // Prepare is given only the HTML path, so it cannot touch the output. Append takes the
    // prepared section by move.
    const Conversion kPrepareThenAppend = [](HtmlToIp::HtmlToIpConverter& converter, const std::wstring& html,
                                             const std::wstring& ip) {
        HtmlToIp::PreparedSection prepared = converter.Prepare(html);
        return converter.Append(std::move(prepared), ip);
    };

    // One scenario, run once with each conversion.
    struct Case
    {
        const char* name;
        const char* input;                  // in the work folder; "" for an empty path
        std::optional<std::string> html;    // written there; none: the file is missing
        const char* output;                 // in the work folder
        // Runs on the converter after the input is written and before the conversion, to set up
        // earlier documents or files.
        std::function<void(HtmlToIp::HtmlToIpConverter&, const fs::path& work)> before;
        std::wstring expected; // how the result text begins; "" for no text at all
    };

    // What one run leaves behind: the returned text, the document bytes with their varying header
    // blanked, and the names of all files in the work folder.
    struct Outcome
    {
        std::wstring text;
        std::optional<std::string> document;
        std::set<std::string> files;
    };

    // Runs the case in a fresh work folder (always the same path, so that
    // texts naming files are comparable) and records what it left.
    Outcome RunCase(const Case& c, const fs::path& work, const Conversion& conversion)
    {
        // Wiping the folder keeps one run's document and state files out of the next run.
        // outside.png is written every time because the refused-picture case points at
        // ../outside.png from the in folder.
        fs::remove_all(work);
        fs::create_directories(work);
        WriteFile(work / "outside.png", "not inside the picture folder");
        if (c.html)
            WriteFile(work / "in" / c.input, *c.html);
        // Constructed with an empty path, unlike the threaded test, which passes a folder holding
        // Styles/DocumentStyles.css.
        HtmlToIp::HtmlToIpConverter converter(L"");
        if (c.before)
            c.before(converter, work);
        // An empty c.input gives an empty path, not work/in/, so the converter sees exactly what
        // the case describes.
        const std::wstring input = *c.input ? (work / "in" / c.input).wstring() : std::wstring();
        Outcome outcome;
        outcome.text = conversion(converter, input, (work / c.output).wstring());
        outcome.document = DocumentBytes(work / c.output);
        outcome.files = FileNames(work);
        return outcome;
    }

    // Converts a plain page into doc.ip first, so the case's own conversion adds a second section.
    // ASSERT_EQ needs a void function, and it returns only from this helper.
    void ConvertSeed(HtmlToIp::HtmlToIpConverter& converter, const fs::path& work)
    {
        WriteFile(work / "seed.html", kPlainPage);
        ASSERT_EQ(converter.Convert((work / "seed.html").wstring(), (work / "doc.ip").wstring()), L"");
    }
}

TEST(PreparedSection, PrepareThenAppendGivesWhatConvertGives)
{
    const std::wstring kCharsetWarning =
        L"Warning: the HTML file declares the charset \"windows-1252\" but is valid UTF-8; it was read as UTF-8";
    const std::wstring kNoFolder = L"Error: The output directory does not exist";
    // Each expected text is checked only as a prefix. In "the store's warning after the page's",
    // the seed's doc.+BA_P is removed, so the charset warning comes first and the missing-state
    // warning follows on a new line. In "state files of another document", doc's .+BH and .+BA_P
    // are replaced by other.ip's, which makes the write fail.
    const Case cases[] = {
        {"a page of every content kind", "page.html", kMixedPage, "doc.ip", nullptr, L""},
        {"a second section", "page.html", kMixedPage, "doc.ip", ConvertSeed, L""},
        {"a charset warning", "page.html", "<meta charset=\"windows-1252\"><p>caf\xc3\xa9</p>", "doc.ip", nullptr, kCharsetWarning},
        {"a depth warning", "page.html", DeepPage(), "doc.ip", nullptr, L"Warning: the HTML file nests"},
        {"a refused picture", "page.html", "<p>x</p><img src=\"../outside.png\">", "doc.ip", nullptr, L"Warning: 1 picture files were refused"},
        {"the store's warning after the page's",
         "page.html",
         "<meta charset=\"windows-1252\"><p>caf\xc3\xa9</p>",
         "doc.ip",
         [](HtmlToIp::HtmlToIpConverter& converter, const fs::path& work) {
             ConvertSeed(converter, work);
             // Removes the state file that the seed conversion left beside doc.ip.
             fs::remove(work / "doc.+BA_P");
         },
         kCharsetWarning + L"\nWarning: the binary state file was missing"},
        {"a missing input", "missing.html", std::nullopt, "doc.ip", nullptr, L"Error: Could not open "},
        {"an empty input path", "", std::nullopt, "doc.ip", nullptr, L"Error: Empty input path"},
        {"a missing output folder", "page.html", kMixedPage, "no/doc.ip", nullptr, kNoFolder},
        {"a missing input and output folder", "missing.html", std::nullopt, "no/doc.ip", nullptr, kNoFolder},
        {"an empty input path and a missing output folder", "", std::nullopt, "no/doc.ip", nullptr, L"Error: Empty input path"},
        {"an output that is a folder", "page.html", kMixedPage, "in", nullptr, L"Error: The output path is a directory"},
        {"an output that is not an IP document, kept aside",
         "page.html",
         kMixedPage,
         "doc.ip",
         [](HtmlToIp::HtmlToIpConverter&, const fs::path& work) { WriteFile(work / "doc.ip", "not a document"); },
         L"Warning: the IP file was not an IP document"},
        {"state files of another document",
         "page.html",
         kMixedPage,
         "doc.ip",
         [](HtmlToIp::HtmlToIpConverter& converter, const fs::path& work) {
             ConvertSeed(converter, work);
             ASSERT_EQ(converter.Convert((work / "seed.html").wstring(), (work / "other.ip").wstring()), L"");
             // Removed first: MinGW's copy_file fails on an existing target whatever the options.
            for (const char* extension : {".+BH", ".+BA_P"})
            {
                fs::remove(work / ("doc" + std::string(extension)));
                // Puts other.ip's state file in place of doc's, under doc's name.
                fs::copy_file(work / ("other" + std::string(extension)), work / ("doc" + std::string(extension)));
            }
         },
         L"Error: Could not write the IP file"},
    };
    TempDirectory dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both runs use the same work path, so texts that name files compare equal. RunCase wipes
        // the folder before each run.
        const Outcome converted = RunCase(c, dir / "work", kConvert);
        const Outcome split = RunCase(c, dir / "work", kPrepareThenAppend);
        // An empty expected text means the conversion must return no text at all, not just a text
        // with an empty prefix.
        if (c.expected.empty())
            EXPECT_EQ(converted.text, L"");
        else
            EXPECT_EQ(converted.text.substr(0, c.expected.size()), c.expected);
        // The split conversion must match Convert exactly, not just by prefix.
        EXPECT_EQ(split.text, converted.text);
        EXPECT_EQ(split.document, converted.document);
        EXPECT_EQ(split.files, converted.files);
    }
}

TEST(PreparedSection, SectionsPreparedOnManyThreadsAtOnceMatchSerialConversions)
{
    // Pages of every kind; inline SVG, repeated across pages, goes through
    // each thread's render cache.
    TempDirectory dir;
    // With 24 pages and 8 threads, thread t prepares pages t, t+8 and t+16. Each index of prepared
    // is written by one thread only, so the vector needs no lock.
    constexpr int kPages = 24;
    std::vector<std::wstring> pages;
    for (int i = 0; i < kPages; ++i)
    {
        const std::string n = std::to_string(i);
        std::string html = "<h1>Page " + n + "</h1>" + kMixedPage + "<p class=\"latex\">x_{" + n + "}</p>";
        // i % 3 gives SVG widths of 10, 11 and 12, so each size repeats across pages and reaches
        // each thread's render cache more than once.
        html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(10 + i % 3) +
                "\" height=\"8\"><rect width=\"5\" height=\"5\" fill=\"red\"/></svg>";
        html += "<table>";
        // 20 + i rows make every page a different size.
        for (int row = 0; row < 20 + i; ++row)
            html += "<tr><td>" + n + "." + std::to_string(row) + "</td><td><b>x</b></td></tr>";
        html += "</table><img src=\"picture.gif\" alt=\"a file\">";
        WriteFile(dir / ("page" + n + ".html"), html);
        pages.push_back((dir / ("page" + n + ".html")).wstring());
    }
    // The file named by every page's img holds text, not a picture.
    WriteFile(dir / "picture.gif", "not a picture"); // a warning for every page
    // Gives the mixed page's note paragraph a style, so the converter's style folder is used on
    // every thread.
    WriteFile(dir / "css" / "Styles" / "DocumentStyles.css", ".note { text-align: right; width: 40px; }");
    HtmlToIp::HtmlToIpConverter converter((dir / "css").wstring());

    std::vector<std::wstring> serialTexts;
    // All serial conversions append to one document, in page order.
    for (const auto& page : pages)
        serialTexts.push_back(converter.Convert(page, (dir / "serial.ip").wstring()));

    constexpr int kThreads = 8;
    // Starts as 24 empty sections, which the threads overwrite.
    std::vector<HtmlToIp::PreparedSection> prepared(kPages);
    {
        // A spinning start gate rather than std::latch: libstdc++ 12's
        // latch on Windows, which has no futex, sometimes misses its wake-up
        // and leaves a thread waiting for ever (seen under Wine).
        std::atomic<int> arrived = 0;
        // Each jthread joins when the block ends, so every Prepare has finished before the loop
        // below reads prepared.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Each thread counts itself in, then yields until all 8 have arrived, so the
                // Prepare calls start together.
                arrived.fetch_add(1);
                while (arrived.load() < kThreads)
                    std::this_thread::yield();
                for (int i = t; i < kPages; i += kThreads)
                    prepared[i] = converter.Prepare(pages[i]);
            });
    }
    std::vector<std::wstring> appendedTexts;
    // Appending in page order must give the serial texts and the same document bytes.
    for (auto& section : prepared)
    {
        EXPECT_TRUE(section);
        appendedTexts.push_back(converter.Append(std::move(section), (dir / "parallel.ip").wstring()));
    }
    EXPECT_EQ(appendedTexts, serialTexts);
    const auto serial = DocumentBytes(dir / "serial.ip");
    ASSERT_TRUE(serial);
    // More than 10000 bytes shows the documents hold real content, so the comparison below is not
    // between two near-empty files.
    EXPECT_GT(serial->size(), 10000u);
    EXPECT_TRUE(DocumentBytes(dir / "parallel.ip") == serial) << "the documents differ";
}

TEST(PreparedSection, IsUsedUpByAppendAndReportsMisuse)
{
    TempDirectory dir;
    WriteFile(dir / "page.html", kPlainPage);
    const std::wstring page = (dir / "page.html").wstring();
    const std::wstring ip = (dir / "doc.ip").wstring();
    HtmlToIp::HtmlToIpConverter converter(L"");

    HtmlToIp::PreparedSection prepared = converter.Prepare(page);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(prepared.HtmlPath(), page);
    // Append consumes the section: afterwards it tests false and its HtmlPath is empty.
    EXPECT_EQ(converter.Append(std::move(prepared), ip), L"");
    EXPECT_FALSE(prepared);
    EXPECT_EQ(prepared.HtmlPath(), L"");
    const auto once = DocumentBytes(dir / "doc.ip");
    // A used-up section and a default-constructed one must each give an error text and leave the
    // document byte for byte as it was.
    EXPECT_TRUE(IsError(converter.Append(std::move(prepared), ip)));
    EXPECT_TRUE(IsError(converter.Append(HtmlToIp::PreparedSection(), ip)));
    EXPECT_EQ(DocumentBytes(dir / "doc.ip"), once) << "a used-up section added something";

    // A failure is kept for Append to report; the object says so at once.
    HtmlToIp::PreparedSection missing = converter.Prepare((dir / "missing.html").wstring());
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.HtmlPath(), (dir / "missing.html").wstring());

    // A converter moved from prepares nothing, as it converts nothing.
    HtmlToIp::HtmlToIpConverter taker(std::move(converter));
    HtmlToIp::PreparedSection fromMovedConverter = converter.Prepare(page);
    EXPECT_FALSE(fromMovedConverter);
    EXPECT_EQ(converter.Append(std::move(fromMovedConverter), ip), converter.Convert(page, ip));
    EXPECT_TRUE(IsError(converter.Convert(page, ip)));
    EXPECT_EQ(DocumentBytes(dir / "doc.ip"), once);
}
