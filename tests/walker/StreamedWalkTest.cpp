// A document parsed and walked in pieces (a handover before every tag, at the
// smallest chunk size) gives byte for byte the records of the document
// parsed in one piece: for markup that the tree builder repairs across blocks
// (formatting elements, foster parenting, forms), for the golden documents
// with their style sheet, and for every document of html5lib's
// tree-construction tests.
#include "StreamedWalkSupport.h"

#include "common/Unicode.h"
#include "table/TableBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace streamed_walk;
namespace fs = std::filesystem;

namespace
{
    // Chunk sizes: a handover before every "<", every few tags, and rarely.
    constexpr std::size_t kChunkSizes[] = {1, 24, 200};

    std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct Case
    {
        const char* name;
        const char* html;
    };

    // Each repairs or reaches back across what a piece would otherwise cut.
    const Case kCases[] = {
        {"InlineRunAcrossBlocks", "a<b>b</b>c<div>d</div>e<i>f</i>g"},
        {"TextAfterTheLastChild", "<div>x</div>tail <b>bold</b> more"},
        {"FormattingReopenedInLaterBlocks", "<p><b>one<p>two</b>three<p>four<div>five</div>"},
        {"AdoptionAgency", "<b>1<p>2</b>3</p><a href=x>4<div>5</a>6</div>7"},
        {"FosterParenting", "<table>before<tr><td>cell</td>after</tr></table><p>next"},
        {"FormLeftOpenByItsParent", "<div><form><p>in</div>out<input name=q><p>later</form>"},
        {"ListsAndNestedLists", "<ul><li>a<ul><li>b</li></ul>c<li>d</ul><ol start=3><li>e<li>f</ol>"},
        {"HeadingWithFormulaAndPicture", "<h2>Area <span class=latex>x^2</span> and <img src=missing.png></h2><p>x"},
        {"ParagraphSplitAtPictures", "<p>a<img src=nope.png alt=t>b<svg width=2 height=2></svg>c</p>"},
        {"HiddenAndSkipped", "<p>a</p><script>x<y</script><p hidden>b</p><div style='display:none'>c</div><p>d"},
        {"Tables", "<table><tr><td rowspan=2>a<td>b<tr><td>c</table><table><caption>t</caption><tr><th>h</table>"},
        {"TextOnly", "just some text and no tags at all"},
        {"Empty", ""},
        {"DeepNesting", "<div><div><div><div><p>deep</p></div></div></div></div><p>after"},
        {"Frameset", "<frameset><frame src=a></frameset>"},
        {"BodyFirstThenContent", "<body style='text-align:center'><p>a<p>b"},
        {"LaterBodyAlignsEverything", "<p>a</p><div>b</div>c<p>d</p><body align=center><p>e</p><div>f</div>g"},
        {"LaterHtmlStyleAlignsEverything", "<p>a</p><div>b</div><html style='text-align:right'><p>c</p><p>d"},
        {"LaterBodyWithAttributesAlreadyThere", "<body align=left><p>a</p><div>b</div><body align=center><p>c"},
        {"UnclosedAtTheEnd", "<div><p>a<b>b<i>c"},
        {"TemplateAndComments", "<!--c--><template><p>t</p></template><p>a<!--d-->b"},
        {"SvgAndMath", "<svg><foreignObject><p>x<br>y</p></foreignObject></svg><math><mi>a</mi></math><p>z"},
        {"Preformatted", "<pre>\n a\n  b</pre><p>c\n d"},
        // After a doctype's name MyHTML waits for six bytes (PUBLIC or SYSTEM).
        {"TagRightAfterAShortDoctypeKeyword", "<!DOCTYPEm h><<<d"},
        {"ParagraphRightAfterABogusDoctype", "<!DOCTYPE a b><p>x</p><p>y"},
        // Tags of the document's own, first met while nothing was settled.
        {"OwnTagsMetInsideFormatting", "<b><x-a>t</x-a><x-b>u</x-b></b><p>after<x-c>v</x-c></p><x-a>w"},
    };

    class StreamedWalk : public testing::TestWithParam<Case>
    {
    };
}

TEST_P(StreamedWalk, GivesTheRecordsOfTheWholeDocument)
{
    const ElementPresenter presenter(nullptr);
    for (std::size_t chunkBytes : kChunkSizes)
    {
        const Walks walks = WalkBothWays(GetParam().html, presenter, chunkBytes);
        EXPECT_EQ(walks.streamed, walks.whole) << "chunks of " << chunkBytes << " bytes";
        EXPECT_EQ(walks.shared, walks.whole) << "chunks of " << chunkBytes << " bytes";
        EXPECT_EQ(StreamedBody(GetParam().html, chunkBytes), WholeBody(GetParam().html))
            << "chunks of " << chunkBytes << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Markup, StreamedWalk, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A walk leaves the cells and markup of its tables to be rendered beside it:
// each table it records is the one the table builder makes on its own.
TEST(StreamedWalk, TablesAreThoseTheTableBuilderMakes)
{
    const std::string html =
        "<table><caption>c <b>t</b></caption><tr><th>h1<th>h|2<tr><td rowspan=2><i>a</i><td>b<br>c"
        "<tr><td><table><tr><td>in</table></table><p>between</p>"
        "<ul><li>item<table id=x><thead><tr><th colspan=2>both</thead><tr><td>1<td>2</table></ul>";
    pugi::xml_document doc;
    ASSERT_TRUE(ParseHtmlUtf8(html, doc));
    const ElementPresenter presenter(nullptr);
    std::vector<ContentRecord> expected;
    for (const auto* id : {L"", L"x"})
    {
        const pugi::xml_node table = doc.find_node([&](const pugi::xml_node& n) {
            return std::wstring_view(n.name()) == L"table" && std::wstring_view(n.attribute(L"id").value()) == id &&
                   std::wstring_view(n.parent().name()) != L"td";
        });
        expected.push_back(BuildTable(table, presenter));
    }
    ASSERT_FALSE(std::get<HtmlToIp::IpTable>(expected.front()).html.empty());

    HelperThread renderer;
    for (HelperThread* helper : {static_cast<HelperThread*>(nullptr), &renderer})
    {
        WalkContext context;
        context.presenter = &presenter;
        context.renderer = helper;
        const Result<std::vector<ContentRecord>> records = WalkHtmlUtf8(html, context, nullptr, 24);
        ASSERT_TRUE(records);
        std::vector<ContentRecord> tables;
        std::copy_if(records->begin(), records->end(), std::back_inserter(tables),
                     [](const ContentRecord& record) { return std::holds_alternative<HtmlToIp::IpTable>(record); });
        Section walked, built;
        walked.records = tables;
        built.records = expected;
        EXPECT_EQ(EncodeSection(walked), EncodeSection(built)) << (helper ? "with a renderer" : "alone");
    }
}

// Blocks freed after one piece are followed by blocks at the same addresses,
// aligned otherwise: what the walk learnt of the freed ones must not carry over.
TEST(StreamedWalkOfLongDocuments, AlignmentOfBlocksLikeOnesFreedBefore)
{
    const char* const openings[] = {"<div align=center>", "<div>", "<div style='text-align:right'><section>",
                                    "<div><section>", "<div align=left>"};
    const char* const closings[] = {"</div>", "</div>", "</section></div>", "</section></div>", "</div>"};
    std::string html;
    for (int i = 0; i < 2000; ++i)
    {
        const int kind = (i * 7) % 5;
        html += openings[kind];
        html += "<p>paragraph " + std::to_string(i) + "</p>";
        html += closings[kind];
    }
    const ElementPresenter presenter(nullptr);
    for (std::size_t chunkBytes : kChunkSizes)
    {
        const Walks walks = WalkBothWays(html, presenter, chunkBytes);
        EXPECT_EQ(walks.streamed, walks.whole) << "chunks of " << chunkBytes << " bytes";
        EXPECT_EQ(walks.shared, walks.whole) << "chunks of " << chunkBytes << " bytes";
    }
}

// Inline content straight in the body stays one paragraph across every
// piece it spans: the walk keeps those nodes while it frees the rest.
TEST(StreamedWalkOfLongDocuments, InlineRunKeptAcrossManyPieces)
{
    std::string html;
    for (int i = 0; i < 3000; ++i)
        html += "<b>word " + std::to_string(i) + "</b> and <i>more</i> ";
    html += "<div>after</div>";
    const ElementPresenter presenter(nullptr);
    for (std::size_t chunkBytes : kChunkSizes)
    {
        const Walks walks = WalkBothWays(html, presenter, chunkBytes);
        EXPECT_EQ(walks.streamed, walks.whole) << "chunks of " << chunkBytes << " bytes";
        EXPECT_EQ(walks.shared, walks.whole) << "chunks of " << chunkBytes << " bytes";
    }
}

// Pages often hold all their content in one block (a wrapper div): the
// blocks inside it are handed over and freed while it is still open, so no
// piece holds much more than a chunk's worth of the tree.
TEST(StreamedWalkOfLongDocuments, BlocksInsideAnOpenBlockComeInPieces)
{
    std::string html = "<div class=document><div class=body><section>";
    for (int i = 0; i < 3000; ++i)
        html += "<p>paragraph " + std::to_string(i) + " with <b>bold</b> and <a href=x>a link</a></p>\n";
    html += "</section></div></div><p>after";

    struct Counting final : HtmlBodyReader
    {
        std::size_t reads = 0, mostNodes = 0, deepestOpen = 0;
        Result<void> Read(pugi::xml_node body, const std::vector<pugi::xml_node>& open, bool last) override
        {
            ++reads;
            std::size_t nodes = 0;
            for (pugi::xml_node node = body.first_child(); node; )
            {
                ++nodes;
                if (node.first_child())
                    node = node.first_child();
                else
                {
                    while (node != body && !node.next_sibling())
                        node = node.parent();
                    node = node == body ? pugi::xml_node() : node.next_sibling();
                }
            }
            mostNodes = std::max(mostNodes, nodes);
            deepestOpen = std::max(deepestOpen, open.size());
            for (std::size_t i = 1; i < open.size(); ++i)
                EXPECT_EQ(open[i].parent(), open[i - 1]);
            if (last)
                return Success();
            // Frees every node but the open ones, as a walk would.
            for (std::size_t i = 0; i < open.size(); ++i)
            {
                pugi::xml_node parent = open[i];
                for (pugi::xml_node child = parent.first_child(); child;)
                {
                    const pugi::xml_node next = child.next_sibling();
                    if (i + 1 == open.size() || child != open[i + 1])
                        parent.remove_child(child);
                    child = next;
                }
            }
            return Success();
        }
        Result<void> End(pugi::xml_node) override { return Success(); }
        void Restart() override { ADD_FAILURE() << "restarted"; }
    } counting;
    ASSERT_TRUE(StreamHtmlUtf8(html, counting, nullptr, 16 * 1024));
    EXPECT_GE(counting.reads, 10u);
    EXPECT_GE(counting.deepestOpen, 4u); // body, the two divs, the section
    EXPECT_LT(counting.mostNodes, 3000u * 8 / 4); // about 8 nodes a paragraph
}

// The walk frees what it is done with inside a block still open: walking a
// page held in one block never holds much of its DOM at once. Measured as the
// most memory pugixml held at once, against the walk of the whole tree.
namespace
{
    std::size_t pugiHeld = 0, pugiMostHeld = 0;

    void* CountingAllocate(std::size_t size)
    {
        auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
        if (block == nullptr)
            return nullptr;
        *block = size;
        pugiHeld += size;
        pugiMostHeld = std::max(pugiMostHeld, pugiHeld);
        return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
    }

    void CountingDeallocate(void* pointer)
    {
        if (pointer == nullptr)
            return;
        auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
        pugiHeld -= *block;
        std::free(block);
    }

    std::size_t MostPugiMemory(const std::string& html, std::size_t chunkBytes)
    {
        const ElementPresenter presenter(nullptr);
        WalkContext context;
        context.presenter = &presenter;
        pugi::set_memory_management_functions(&CountingAllocate, &CountingDeallocate);
        pugiHeld = pugiMostHeld = 0;
        const bool walked = static_cast<bool>(WalkHtmlUtf8(html, context, nullptr, chunkBytes));
        pugi::set_memory_management_functions(&std::malloc, &std::free);
        EXPECT_TRUE(walked);
        return pugiMostHeld;
    }
}

TEST(StreamedWalkOfLongDocuments, FreesWhatItWalkedInsideAnOpenBlock)
{
    std::string html = "<div class=document><div class=body><section>";
    for (int i = 0; i < 4000; ++i)
        html += "<p>paragraph " + std::to_string(i) + " with <b>bold</b> text</p><ul><li>an item</ul>\n";
    html += "</section></div></div>";
    const std::size_t whole = MostPugiMemory(html, std::numeric_limits<std::size_t>::max());
    const std::size_t streamed = MostPugiMemory(html, 16 * 1024);
    EXPECT_LT(streamed, whole / 8) << "whole " << whole << " bytes, streamed " << streamed;
}

TEST(StreamedWalkOfFiles, GoldenDocumentsWithTheirStyleSheet)
{
    const fs::path fixtures = HTMLTOIP_GOLDEN_FIXTURES;
    StyleRules rules;
    ParseStyleSheet(FromUtf8(ReadFile(fixtures / "stylesheet.css")), rules);
    const ElementPresenter presenter(&rules);
    std::size_t documents = 0;
    for (const auto& entry : fs::directory_iterator(fixtures))
    {
        if (entry.path().extension() != ".html")
            continue;
        ++documents;
        const std::string utf8 = DecodeHtmlToUtf8(ReadFile(entry.path())).utf8;
        const Walks walks = WalkBothWays(utf8, presenter, 1, fixtures);
        EXPECT_EQ(walks.streamed, walks.whole) << entry.path().filename();
        EXPECT_EQ(walks.shared, walks.whole) << entry.path().filename();
        EXPECT_FALSE(walks.whole.starts_with("error")) << entry.path().filename();
    }
    EXPECT_GE(documents, 10u);
}

TEST(StreamedWalkOfFiles, EveryHtml5libTreeConstructionDocument)
{
    const fs::path data = HTMLTOIP_HTML5LIB_TREE_TESTS;
    if (!fs::is_directory(data))
        GTEST_SKIP() << "html5lib's test data are not beside the repository";
    const ElementPresenter presenter(nullptr);
    std::size_t documents = 0;
    for (const auto& entry : fs::directory_iterator(data))
    {
        if (entry.path().extension() != ".dat")
            continue;
        // Each case: "#data", its lines, then "#errors"...; fragments ("#document-fragment") are not documents.
        std::istringstream in(ReadFile(entry.path()));
        std::string line, html;
        bool inData = false, fragment = false, pending = false;
        const auto check = [&] {
            if (fragment)
                return;
            ++documents;
            for (std::size_t chunkBytes : {std::size_t{1}, std::size_t{24}})
            {
                const Walks walks = WalkBothWays(html, presenter, chunkBytes);
                EXPECT_EQ(walks.streamed, walks.whole)
                    << entry.path().filename() << ", chunks of " << chunkBytes << ":\n" << html;
                EXPECT_EQ(walks.shared, walks.whole)
                    << entry.path().filename() << ", chunks of " << chunkBytes << ":\n" << html;
                EXPECT_EQ(StreamedBody(html, chunkBytes), WholeBody(html))
                    << entry.path().filename() << ", chunks of " << chunkBytes << ":\n" << html;
            }
        };
        while (std::getline(in, line))
        {
            if (line == "#data")
            {
                if (pending)
                    check();
                pending = true;
                html.clear();
                inData = true;
                fragment = false;
            }
            else if (line.starts_with("#"))
            {
                if (line == "#document-fragment")
                    fragment = true;
                if (inData && !html.empty() && html.back() == '\n')
                    html.pop_back();
                inData = false;
            }
            else if (inData)
                html += line + "\n";
        }
        if (pending)
            check();
        if (HasFatalFailure())
            return;
    }
    EXPECT_GE(documents, 1000u);
}
