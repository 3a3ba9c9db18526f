// Generated markup, misnested and unclosed as pages are, parsed in one piece
// and in pieces of any size, with the texts rendered on one thread or two:
// the records are the same.
#include "StreamedWalkSupport.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

using namespace streamed_walk;

namespace
{
    // Pieces of markup the tree builder treats differently: blocks, inline
    // formatting (reopened across blocks), tables (foster parenting), lists,
    // forms, pictures, formulas, hidden content, text with spaces and breaks.
    const std::vector<std::string> kPieces = {
        "<p>", "</p>", "<div>", "</div>", "<b>", "</b>", "<i>", "</i>", "<a href=x>", "</a>",
        "<span class=latex>x^2</span>", "<table>", "</table>", "<tr>", "<td>", "</td>", "<th colspan=2>",
        "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "<h1>", "</h1>", "<h3>", "<br>", "<hr>",
        "<img src=none.png alt=pic>", "<svg width=1 height=1></svg>", "<form>", "</form>", "<input>",
        "<script>a<b</script>", "<p hidden>", "<div style='display:none'>", "<pre>", "</pre>",
        "<!--c-->", "text", " ", "\n", "more words", "&amp;", "<span style='font-weight:bold'>", "</span>",
        "<body>", "<center>", "</center>", "<nobr>", "<caption>", "<select><option>o</select>",
        "<!x>", "<?pi?>", "</ x>", "<![endif]>", "<!DOCTYPE html>", "<textarea>t<i>", "</textarea>",
        "<style>p{}</style>", "<body align=center>", "<html style='text-align:right'>", "<body class=x>", "<title>a<b</title>", "<xmp>a<b</xmp>", "<noscript>n</noscript>"};
}

RC_GTEST_PROP(StreamedWalkProperties, PiecesGiveTheRecordsOfTheWholeDocument, ())
{
    const auto indices = *rc::gen::container<std::vector<std::size_t>>(
        rc::gen::inRange<std::size_t>(0, kPieces.size()));
    std::string html;
    for (std::size_t i : indices)
        html += kPieces[i];
    const std::size_t chunkBytes = *rc::gen::inRange<std::size_t>(1, 64);
    const ElementPresenter presenter(nullptr);
    const Walks walks = WalkBothWays(html, presenter, chunkBytes);
    RC_ASSERT(walks.streamed == walks.whole);
    RC_ASSERT(walks.shared == walks.whole);
    RC_ASSERT(StreamedBody(html, chunkBytes) == WholeBody(html));
}
