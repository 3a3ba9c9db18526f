// Speed of the HTML reader and of the text and table parsers on large input;
// each should grow linearly with the input size.
#include <HtmlToIp/TableParser.h>
#include <HtmlToIp/TextParser.h>

#include "html/HtmlReader.h"
#include "html/HtmlSerializer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    // Each piece adds the same 57-character sentence, so the paragraph is 7 characters of tags
    // plus 57 times pieces.
    std::wstring LongParagraph(std::size_t pieces)
    {
        std::wstring html = L"<p>";
        for (std::size_t i = 0; i < pieces; ++i)
            html += L"Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
        return html + L"</p>";
    }

    // Each piece mixes nested inline tags, an entity, subscript, superscript and a line break, so
    // the parser's formatting work, not only its plain text, grows with the count.
    std::wstring FormattedParagraph(std::size_t pieces)
    {
        std::wstring html = L"<p>";
        for (std::size_t i = 0; i < pieces; ++i)
            html += L"Lorem <b>ipsum</b> dolor &amp; <i>sit <u>amet</u></i>, H<sub>2</sub>O x<sup>2</sup><br>";
        return html + L"</p>";
    }

    // Builds one header row of columns cells, then rows body rows; each body cell reads
    // R<row>C<column>, so Table(2, 3) gives 3 header cells and 6 distinct body cells.
    std::wstring Table(std::size_t rows, std::size_t columns)
    {
        std::wstring html = L"<table><thead><tr>";
        for (std::size_t c = 0; c < columns; ++c)
            html += L"<th>Head " + std::to_wstring(c) + L"</th>";
        html += L"</tr></thead><tbody>";
        for (std::size_t r = 0; r < rows; ++r)
        {
            html += L"<tr>";
            for (std::size_t c = 0; c < columns; ++c)
                html += L"<td>R" + std::to_wstring(r) + L"C" + std::to_wstring(c) + L"</td>";
            html += L"</tr>";
        }
        return html + L"</tbody></table>";
    }

    void BM_PlainParagraph(benchmark::State& state)
    {
        const std::wstring html = LongParagraph(static_cast<std::size_t>(state.range(0)));
        const HtmlToIp::TextParser parser(nullptr);
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(html));
        // html.size() counts wide characters, so the reported rate is characters per second times
        // iterations, not bytes of storage.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
        // Complexity() fits the times against this piece count, which is how linear growth is
        // checked.
        state.SetComplexityN(state.range(0));
    }
    // 10,000 pieces is the 570,007-character paragraph.
    BENCHMARK(BM_PlainParagraph)->RangeMultiplier(4)->Range(625, 40000)->Unit(benchmark::kMillisecond)->Complexity();

    void BM_FormattedParagraph(benchmark::State& state)
    {
        const std::wstring html = FormattedParagraph(static_cast<std::size_t>(state.range(0)));
        const HtmlToIp::TextParser parser(nullptr);
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(html));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
        state.SetComplexityN(state.range(0));
    }
    BENCHMARK(BM_FormattedParagraph)->RangeMultiplier(4)->Range(250, 16000)->Unit(benchmark::kMillisecond)->Complexity();

    void BM_TableRows(benchmark::State& state)
    {
        // Only the row count varies; the width stays at 10 columns, and no byte rate is reported
        // for tables.
        const std::wstring html = Table(static_cast<std::size_t>(state.range(0)), 10);
        const HtmlToIp::TableParser parser(nullptr);
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(html));
        state.SetComplexityN(state.range(0));
    }
    BENCHMARK(BM_TableRows)->RangeMultiplier(4)->Range(250, 16000)->Unit(benchmark::kMillisecond)->Complexity();

    void BM_TableThousandByHundred(benchmark::State& state)
    {
        // One fixed size of 100,000 body cells plus 100 header cells, with no complexity fit.
        const std::wstring html = Table(1000, 100);
        const HtmlToIp::TableParser parser(nullptr);
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(html));
    }
    BENCHMARK(BM_TableThousandByHundred)->Unit(benchmark::kMillisecond);

    void BM_DeepNesting(benchmark::State& state)
    {
        // Only opening tags and no closing ones, so the reader must close range(0) open elements
        // at the end of input.
        std::wstring html;
        for (int64_t i = 0; i < state.range(0); ++i)
            html += L"<span>";
        html += L"deep";
        for (auto _ : state)
        {
            // A fresh document in each iteration, so its construction and destruction count in the
            // time, and serialising then walks the whole nested tree.
            pugi::xml_document doc;
            benchmark::DoNotOptimize(HtmlToIp::detail::ParseHtmlDocument(html, doc));
            benchmark::DoNotOptimize(HtmlToIp::detail::SerializeOuterHtml(doc));
        }
        state.SetComplexityN(state.range(0));
    }
    BENCHMARK(BM_DeepNesting)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
}
