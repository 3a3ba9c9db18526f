// Pages the user did not write: local files stay private, nothing blocks,
// memory stays bounded, and what cannot be kept is said, never dropped silently.
#include <HtmlToIp/HtmlToIpConverter.h>

#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include "common/Unicode.h"
#include "css/ElementPresentation.h"
#include "html/HtmlReader.h"
#include "picture/PictureDecoder.h"
#include "picture/SvgRenderer.h"
#include "table/TableBuilder.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace store_test;
namespace fs = std::filesystem;

namespace
{
    // A PNG signature is all the converter checks before embedding a file.
    const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "picture body";

    // Any text containing "Error" counts, so a warning that held the word would match too.
    bool IsError(const std::wstring& text) { return text.find(L"Error") != std::wstring::npos; }
    bool Contains(const std::wstring& text, std::wstring_view part) { return text.find(part) != std::wstring::npos; }

    // Collects each record of one alternative across all sections, in document order; an
    // unreadable document fails the test and gives an empty list.
    template <typename Record>
    std::vector<Record> RecordsOf(const fs::path& ip)
    {
        std::vector<Record> found;
        auto document = ReadIpDocument(ip);
        EXPECT_TRUE(document);
        if (document)
            for (const auto& section : document->sections)
                for (const auto& record : section.records)
                    if (const auto* r = std::get_if<Record>(&record))
                        found.push_back(*r);
        return found;
    }

    // Joins the paragraph texts, inline markup included, one per line.
    std::wstring AllParagraphText(const fs::path& ip)
    {
        std::wstring text;
        for (const auto& p : RecordsOf<ParagraphRecord>(ip))
            text += p.paragraph.text + L"\n";
        return text;
    }

#ifndef _WIN32
    // Symbolic links and FIFOs as POSIX makes them; the Windows build has
    // neither without privileges, so these cases run on POSIX systems only.
    // dir/page/page.html beside inside.png; dir/outside.png one level up,
    // reachable by a link from inside the page's folder as well.
    struct PictureFolders
    {
        // dir is declared before page, so it already exists when page is built from it.
        TempDirectory dir;
        fs::path page = dir / "page";
        // The FIFO is never opened here; a reader that opened it would block until a writer
        // appeared.
        PictureFolders()
        {
            fs::create_directories(page / "sub");
            WriteAll(page / "inside.png", kPngBytes);
            WriteAll(page / "sub" / "deeper.png", kPngBytes);
            WriteAll(dir / "outside.png", kPngBytes);
            fs::create_symlink(dir / "outside.png", page / "link-out.png");
            fs::create_symlink(page / "inside.png", page / "link-in.png");
            ::mkfifo((page / "fifo.png").c_str(), 0600);
        }
    };

#endif

    // One img src, and whether the converter must embed that file's bytes.
    struct PictureCase
    {
        std::string src;
        bool loads;
    };
}

#ifndef _WIN32
TEST(LocalPictures, OnlyRegularFilesInsideThePageFolderAreRead)
{
    PictureFolders folders;
    const std::string outside = (folders.dir / "outside.png").string();
    const std::string inside = (folders.page / "inside.png").string();
    // Accepted: relative paths that stay inside after resolving "..", a link pointing inside, the
    // absolute path, and file URLs with no host or localhost. Refused: anything resolving outside,
    // a link out, the FIFO, a missing file, another host, and each network scheme.
    const std::vector<PictureCase> cases = {
        {"inside.png", true},
        {"sub/deeper.png", true},
        {"sub/../inside.png", true},
        {"link-in.png", true},
        {"file://" + inside, true},
        {"file://localhost" + inside, true},
        {inside, true},
        {"../outside.png", false},
        {"sub/../../outside.png", false},
        {outside, false},
        {"file://" + outside, false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"link-out.png", false},
        {"fifo.png", false},
        {"missing.png", false},
        {"file://otherhost" + inside, false},
        {"http://example.com/inside.png", false},
        {"https://example.com/inside.png", false},
        {"ftp://example.com/inside.png", false},
        {"//example.com/inside.png", false},
    };
    std::string html = "<html><body>";
    for (const auto& c : cases)
        html += "<img src=\"" + c.src + "\">";
    WriteAll(folders.page / "page.html", html + "</body></html>");

    HtmlToIp::HtmlToIpConverter converter(L"");
    const fs::path ip = folders.dir / "out.ip";
    const std::wstring result = converter.Convert((folders.page / "page.html").wstring(), ip.wstring());
    EXPECT_FALSE(IsError(result)) << ToUtf8(result);

    const auto pictures = RecordsOf<HtmlToIp::IpPicture>(ip);
    // A refused image still yields a picture record, with no bytes and an error message.
    ASSERT_EQ(pictures.size(), cases.size());
    std::size_t refused = 0;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].src);
        const auto& picture = pictures[i];
        if (cases[i].loads)
        {
            EXPECT_EQ(std::string(picture.source.begin(), picture.source.end()), kPngBytes);
            EXPECT_EQ(picture.errorMessage, L"");
            continue;
        }
        ++refused;
        EXPECT_TRUE(picture.source.empty());
        // The document names the picture that was refused.
        EXPECT_TRUE(picture.errorMessage.starts_with(std::wstring(HtmlToIp::detail::kRefusedPicturePrefix) + FromUtf8(cases[i].src)))
            << ToUtf8(picture.errorMessage);
    }
    // The warning counts the refused pictures: 14 of the 21 cases here.
    EXPECT_TRUE(Contains(result, L"Warning: " + std::to_wstring(refused) + L" picture files were refused"))
        << ToUtf8(result);
}

TEST(LocalPictures, TheCallerMayChooseAnotherFolder)
{
    PictureFolders folders;
    WriteAll(folders.page / "page.html", "<p><img src=\"../outside.png\"><img src=\"inside.png\"></p>");
    const fs::path html = folders.page / "page.html";

    HtmlToIp::HtmlToIpConverter wider(L"");
    // With the folder's parent allowed, ../outside.png loads as well.
    wider.SetPictureFolder(folders.dir.path().wstring());
    EXPECT_EQ(wider.Convert(html.wstring(), (folders.dir / "wider.ip").wstring()), L"");
    for (const auto& picture : RecordsOf<HtmlToIp::IpPicture>(folders.dir / "wider.ip"))
        EXPECT_EQ(std::string(picture.source.begin(), picture.source.end()), kPngBytes);

    HtmlToIp::HtmlToIpConverter narrower(L"");
    // From sub, neither image is inside, so both are refused.
    narrower.SetPictureFolder((folders.page / "sub").wstring());
    EXPECT_TRUE(Contains(narrower.Convert(html.wstring(), (folders.dir / "narrower.ip").wstring()),
                         L"2 picture files were refused"));

    narrower.SetPictureFolder(L""); // back to the page's own folder
    // Back at the page's folder, only ../outside.png lies outside, so one is refused.
    EXPECT_TRUE(Contains(narrower.Convert(html.wstring(), (folders.dir / "again.ip").wstring()),
                         L"1 picture files were refused"));
}

TEST(LocalPictures, FilesOverTheSizeLimitAreRefusedUnread)
{
    TempDirectory dir;
    WriteAll(dir / "big.png", kPngBytes);
    // The file is one byte over kMaxPictureFileBytes, and its first bytes still form a PNG
    // signature, so size alone decides the refusal.
    fs::resize_file(dir / "big.png", HtmlToIp::detail::kMaxPictureFileBytes + 1); // sparse: costs no disk
    WriteAll(dir / "page.html", "<img src=\"big.png\">");
    HtmlToIp::HtmlToIpConverter converter(L"");
    const std::wstring result = converter.Convert((dir / "page.html").wstring(), (dir / "out.ip").wstring());
    EXPECT_TRUE(Contains(result, L"1 picture files were refused")) << ToUtf8(result);
    const auto pictures = RecordsOf<HtmlToIp::IpPicture>(dir / "out.ip");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(Contains(pictures[0].errorMessage, L"more than the limit")) << ToUtf8(pictures[0].errorMessage);
}

TEST(HostileInput, AFifoOrADeviceAsTheHtmlFileIsAnErrorAtOnce)
{
    TempDirectory dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.html").c_str(), 0600), 0);
    HtmlToIp::HtmlToIpConverter converter(L"");
    // /dev/zero never reaches an end when read, so both inputs must be rejected by their file
    // type, and no document may be created.
    for (const fs::path& input : {dir / "fifo.html", fs::path("/dev/zero")})
    {
        const std::wstring result = converter.Convert(input.wstring(), (dir / "out.ip").wstring());
        EXPECT_TRUE(IsError(result)) << ToUtf8(result);
        EXPECT_TRUE(Contains(result, L"Not a regular file")) << ToUtf8(result);
        EXPECT_FALSE(fs::exists(dir / "out.ip"));
    }
}

#endif // !_WIN32

TEST(HostileInput, AnHtmlFileOverTheSizeLimitIsAnErrorAndWritesNothing)
{
    TempDirectory dir;
    WriteAll(dir / "big.html", "<p>text</p>");
    // One byte over the HTML size limit.
    fs::resize_file(dir / "big.html", HtmlToIp::detail::kMaxHtmlFileBytes + 1);
    HtmlToIp::HtmlToIpConverter converter(L"");
    const std::wstring result = converter.Convert((dir / "big.html").wstring(), (dir / "out.ip").wstring());
    EXPECT_TRUE(IsError(result));
    EXPECT_TRUE(Contains(result, L"more than the limit of " + std::to_wstring(HtmlToIp::detail::kMaxHtmlFileBytes) +
                                     L" bytes"))
        << ToUtf8(result);
    // The error leaves no document behind.
    EXPECT_FALSE(fs::exists(dir / "out.ip"));
}

TEST(HostileInput, TableSpansAreCappedKeepingEveryCellsText)
{
    TempDirectory dir;
    // Each row is a few bytes but would cover 1,000 columns.
    const int rows = 3000;
    // In HTML, rowspan=0 stretches the cell to the last row of its group. With 3,000 more rows,
    // the top cell alone would expand to 1,000 × 3,001 = 3,001,000 cells.
    std::string html = "<table><tr><td colspan=1000 rowspan=0>top</td></tr>";
    for (int i = 0; i < rows; ++i)
        html += "<tr><td>r" + std::to_string(i) + "</td></tr>";
    // The second table stays well under the limit.
    html += "</table><table><tr><td colspan=3>small</td></tr><tr><td>a<td>b<td>c</tr></table>";
    WriteAll(dir / "spans.html", html);

    HtmlToIp::HtmlToIpConverter converter(L"");
    const std::wstring result = converter.Convert((dir / "spans.html").wstring(), (dir / "out.ip").wstring());
    // The warning counts tables, not cells: only the first table was capped.
    EXPECT_EQ(result, L"Warning: 1 tables would have more than " + std::to_wstring(HtmlToIp::detail::kMaxTableCells) +
                          L" cells with their spans expanded; their cells were kept without spans");

    const auto tables = RecordsOf<HtmlToIp::IpTable>(dir / "out.ip");
    ASSERT_EQ(tables.size(), 2u);
    std::size_t cells = 0;
    std::wstring text;
    for (const auto& row : tables[0].rows)
        for (const auto& cell : row)
        {
            ++cells;
            text += cell;
        }
    // The bound is the capped span cells, plus one cell for each row's own text, plus one for the
    // top cell.
    EXPECT_LE(cells, HtmlToIp::detail::kMaxTableCells + rows + 1);
    // Samples rows 0, 499, ..., 2994 to show that row texts survived the cap.
    for (int i = 0; i < rows; i += 499)
        EXPECT_TRUE(Contains(text, L"r" + std::to_wstring(i) + L"")) << i;
    EXPECT_TRUE(Contains(text, L"top"));
    // A table within the limit keeps its spans.
    ASSERT_EQ(tables[1].rows.size(), 2u);
    EXPECT_EQ(tables[1].rows[0], (std::vector<std::wstring>{L"small", L"", L""}));
}

TEST(HostileInput, ManyTablesShareOneBudgetOfSpanCells)
{
    // One budget of three span cells is shared by both BuildTable calls.
    HtmlToIp::detail::SpanCellBudget budget{3};
    pugi::xml_document doc;
    ASSERT_TRUE(HtmlToIp::detail::ParseHtmlDocument(
        L"<table><tr><td colspan=3>a</td></tr></table><table><tr><td colspan=3>b</td></tr></table>", doc));
    const pugi::xml_node body = doc.document_element().child(L"body");
    const HtmlToIp::detail::ElementPresenter presenter(nullptr);
    // The first table's colspan=3 uses all three cells, so it is expanded and the budget is not
    // yet marked capped.
    const auto first = HtmlToIp::detail::BuildTable(body.first_child(), presenter, &budget);
    EXPECT_FALSE(budget.capped);
    EXPECT_EQ(first.rows.at(0).size(), 3u);
    // The second table would need three more, so it is capped and keeps only its text cell,
    // without the span.
    const auto second = HtmlToIp::detail::BuildTable(body.first_child().next_sibling(), presenter, &budget);
    EXPECT_TRUE(budget.capped);
    EXPECT_EQ(second.rows.at(0), (std::vector<std::wstring>{L"b"}));
}

TEST(HostileInput, InlineSvgIsWrittenAsXml)
{
    if (!HtmlToIp::detail::SvgRendererAvailable())
        GTEST_SKIP() << "this build has no SVG renderer";
    TempDirectory dir;
    // The first SVG holds an HTML-only entity, and the second holds void elements left unclosed as
    // HTML allows. Both must still come out as pictures with bytes and no error message.
    WriteAll(dir / "svg.html",
             "<p>Before</p>"
             "<svg width=\"20\" height=\"10\"><text x=\"0\" y=\"9\">a&nbsp;b &amp; c</text></svg>"
             "<svg width=\"20\" height=\"10\"><foreignObject width=\"20\" height=\"10\">"
             "<div>one<br>two<img src=x><hr></div></foreignObject><rect width=\"5\" height=\"5\"/></svg>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    EXPECT_EQ(converter.Convert((dir / "svg.html").wstring(), (dir / "out.ip").wstring()), L"");
    const auto pictures = RecordsOf<HtmlToIp::IpPicture>(dir / "out.ip");
    ASSERT_EQ(pictures.size(), 2u);
    for (const auto& picture : pictures)
    {
        EXPECT_EQ(picture.errorMessage, L"");
        EXPECT_FALSE(picture.source.empty());
    }
}

TEST(HostileInput, MathAndEmbeddedContentAreKeptOrNamed)
{
    TempDirectory dir;
    WriteAll(dir / "math.html",
             "<p>Area <math><mi>A</mi><mo>=</mo><msup><mi>r</mi><mn>2</mn></msup></math> here</p>"
             "<p>Energy <math><semantics><mrow><mi>E</mi></mrow>"
             "<annotation encoding=\"application/x-tex\">E = mc^2</annotation></semantics></math> end</p>"
             "<p>Watch <video src=\"v.mp4\">no video</video> and <iframe src=\"x.html\"></iframe>"
             "<input value=\"typed\"> <video></video></p>"
             // The same deeper inside a run's inline markup.
             "<p>Force <b>is <math><semantics><mrow><mi>F</mi></mrow>"
             "<annotation encoding=\"application/x-tex\">F = ma</annotation></semantics></math></b>"
             " with <em>sound <audio src=\"a.mp3\"></audio></em></p>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    const std::wstring result = converter.Convert((dir / "math.html").wstring(), (dir / "out.ip").wstring());
    // Each left-out element name is listed once, in the order first met; video appears twice but
    // is named once.
    EXPECT_EQ(result, L"Warning: content that has no IP form was left out: video, iframe, input, audio");

    const std::wstring text = AllParagraphText(dir / "out.ip");
    // MathML with no TeX annotation stays in the paragraph as its text.
    EXPECT_TRUE(Contains(text, L"A=r")) << ToUtf8(text);
    EXPECT_TRUE(Contains(text, L"here")) << ToUtf8(text);
    // A TeX annotation becomes a formula record and stays out of the paragraph text, also when it
    // sits inside inline markup.
    EXPECT_FALSE(Contains(text, L"mc^2")) << ToUtf8(text);
    // em becomes the {i} markup, and the audio element leaves nothing inside it.
    EXPECT_TRUE(Contains(text, L"with {i}sound{/i}")) << ToUtf8(text);
    EXPECT_FALSE(Contains(text, L"F = ma")) << ToUtf8(text);
    const auto formulas = RecordsOf<HtmlToIp::IpLatexFormula>(dir / "out.ip");
    ASSERT_EQ(formulas.size(), 2u);
    EXPECT_TRUE(Contains(formulas[0].formula, L"E = mc^2")) << ToUtf8(formulas[0].formula);
    EXPECT_TRUE(Contains(formulas[1].formula, L"F = ma")) << ToUtf8(formulas[1].formula);
}

TEST(HostileInput, EncodingWarningsReachTheCaller)
{
    TempDirectory dir;
    // The declared charset disagrees with bytes that are valid UTF-8; the bytes win and the caller
    // is warned.
    WriteAll(dir / "stale.html", "<meta charset=\"gb2312\"><p>\xE4\xB8\xAD\xE6\x96\x87</p>");
    WriteAll(dir / "utf7.html", "<meta charset=\"utf-7\"><p>+AGEAYgBj-</p>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    EXPECT_EQ(converter.Convert((dir / "stale.html").wstring(), (dir / "stale.ip").wstring()),
              L"Warning: the HTML file declares the charset \"gb2312\" but is valid UTF-8; it was read as UTF-8");
    // The UTF-8 bytes come out as the two characters checked.
    EXPECT_TRUE(Contains(AllParagraphText(dir / "stale.ip"), L"\u4E2D\u6587"));
    // utf-7 is no label browsers know, so the file is read as UTF-8 and the encoded-looking text
    // stays literal.
    EXPECT_EQ(converter.Convert((dir / "utf7.html").wstring(), (dir / "utf7.ip").wstring()),
              L"Warning: the HTML file declares the charset \"utf-7\", which is not an encoding label browsers know; "
              L"it was read as UTF-8");
    EXPECT_TRUE(Contains(AllParagraphText(dir / "utf7.ip"), L"+AGEAYgBj-"));
}

#if defined(__SANITIZE_ADDRESS__)
// GCC marks AddressSanitizer with __SANITIZE_ADDRESS__, while Clang reports it through
// __has_feature.
#define HTMLTOIP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HTMLTOIP_UNDER_ASAN 1
#endif
#endif

// Under a limit on the process's memory, a big page either converts whole
// or gives an error text and writes nothing; the process never crashes. Each
// limit runs in a child process (the sanitizers reserve far more address
// space than any limit here, so the test needs a plain build).
TEST(HostileInput, RunningOutOfMemoryIsAnErrorThatCommitsNothing)
{
#if defined(HTMLTOIP_UNDER_ASAN)
    GTEST_SKIP() << "address-space limits and AddressSanitizer do not mix";
#elif defined(_WIN32)
    GTEST_SKIP() << "the memory limit is set with setrlimit in a forked child, which Windows lacks";
#else
    TempDirectory dir;
    std::string html = "<html><body>";
    for (int i = 0; i < 150000; ++i)
        html += "<p class=c>Paragraph " + std::to_string(i) + " with <b>bold</b> text<br></p>";
    WriteAll(dir / "big.html", html + "</body></html>");
    const fs::path ip = dir / "out.ip";
    int errors = 0;
    int successes = 0;
    // Limits run from 200 MB to 6000 MB, each applied in a fresh child, so the parent keeps no
    // limit.
    for (const long megabytes : {200L, 400L, 700L, 1000L, 1500L, 3000L, 6000L})
    {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        // Clears the document and both state files, so a success from the previous limit cannot
        // pass for this one.
        for (const char* extension : {".ip", ".+BA_P", ".+BH"})
            fs::remove(fs::path(ip).replace_extension(extension));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Sets the soft and hard limits alike; megabytes << 20 gives bytes, so 200 MB is
            // 209,715,200.
            const rlimit limit{static_cast<rlim_t>(megabytes) << 20, static_cast<rlim_t>(megabytes) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            HtmlToIp::HtmlToIpConverter converter(L"");
            // The child ends with _exit below, which skips atexit handlers and the test
            // framework's exit path; the exit code alone tells the parent the outcome.
            const std::wstring result = converter.Convert((dir / "big.html").wstring(), ip.wstring());
            // 0: converted; 1: an error text; 2: a text that is neither.
            if (!result.empty())
                std::fprintf(stderr, "%s\n", ToUtf8(result).c_str());
            ::_exit(result.empty() ? 0 : IsError(result) ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A signal, such as a crash on a failed allocation, fails the test; only a normal exit
        // counts.
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        const int code = WEXITSTATUS(status);
        // Code 2 means a text that was neither empty nor an error.
        ASSERT_LT(code, 2);
        if (code == 1)
        {
            ++errors;
            // After an error there may be no document, or one with no sections, but not one
            // holding converted content.
            EXPECT_FALSE(fs::exists(ip) && ReadIpDocument(ip) && !ReadIpDocument(ip)->sections.empty());
            // Nor is the section kept for recovery to bring back later.
            HtmlToIp::HtmlToIpConverter converter(L"");
            EXPECT_EQ(converter.WriteEmptyIPs(ip.wstring()).find(L"restored"), std::wstring::npos);
        }
        else
        {
            ++successes;
            const auto paragraphs = RecordsOf<ParagraphRecord>(ip);
            // A success holds all 150,000 paragraphs, not some of them.
            EXPECT_EQ(paragraphs.size(), 150000u);
        }
    }
    EXPECT_GT(errors, 0);    // the smallest limit is too small
    EXPECT_GT(successes, 0); // the largest is enough
#endif
}
