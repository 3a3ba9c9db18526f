// Linear growth: each family of input (long paragraphs, big tables, many
// pictures, long style sheets) converted at 1x, 10x and 100x its base size.
// Google Benchmark fits the complexity; every family must come out O(N).
// (Deep nesting is in DeepNestingBench.cpp.)
#include "ConvertFileBench.h"

#include <string>

namespace
{
    using ConverterBench::ConvertHtml;

    // One paragraph of N times ten words, with inline styles, entities and line breaks.
    void BM_LongParagraph(benchmark::State& state)
    {
        std::string html = "<html><body><p>";
        for (std::int64_t i = 0; i < state.range(0) * 100; ++i)
            html += "word <b>bold</b> <i>it &amp; alic</i> x<sub>2</sub> and a <span class=\"s\">span</span>" +
                    std::string(i % 10 == 9 ? "<br>" : " ");
        ConvertHtml(state, html + "</p></body></html>");
    }

    // One table of N times 100 rows of 8 cells, with a header row and a spanning cell now and then.
    void BM_BigTable(benchmark::State& state)
    {
        std::string html = "<html><body><table><tr>";
        for (int c = 0; c < 8; ++c)
            html += "<th>Column " + std::to_string(c) + "</th>";
        html += "</tr>";
        for (std::int64_t r = 0; r < state.range(0) * 100; ++r)
        {
            html += "<tr>";
            for (int c = 0; c < 8; ++c)
                html += r % 17 == 0 && c == 0 ? "<td colspan=\"2\">wide</td>" : c == 1 && r % 17 == 0 ? "" : "<td>cell " + std::to_string(r) + "</td>";
            html += "</tr>";
        }
        ConvertHtml(state, html + "</table></body></html>");
    }

    // N times 10 inline SVG pictures (each rendered and encoded as PNG) between paragraphs.
    void BM_ManyPictures(benchmark::State& state)
    {
        std::string html = "<html><body>";
        for (std::int64_t i = 0; i < state.range(0) * 10; ++i)
            html += "<p>Figure " + std::to_string(i) +
                    "</p><svg width=\"40\" height=\"30\"><rect x=\"2\" y=\"2\" width=\"36\" height=\"26\" fill=\"#8cf\" "
                    "stroke=\"black\"/><text x=\"5\" y=\"20\" font-size=\"10\">" + std::to_string(i) + "</text></svg>";
        ConvertHtml(state, html + "</body></html>");
    }

    // A sheet of N times 100 rules (classes, element and compound selectors),
    // and a page whose paragraphs use them.
    void BM_LongStyleSheet(benchmark::State& state)
    {
        const ConverterBench::ScratchDirectory dir("ip_sheet_bench");
        const auto rules = state.range(0) * 100;
        {
            std::ofstream css(dir.path() / "sheet.css");
            for (std::int64_t i = 0; i < rules; ++i)
                css << ".c" << i << " { text-align: center; width: 50% }\np.c" << i << ".d { font-weight: bold }\n";
        }
        std::string html = "<html><body>";
        for (std::int64_t i = 0; i < rules; ++i)
            html += "<p class=\"c" + std::to_string(i) + " d\">styled paragraph " + std::to_string(i) + "</p>";
        ConvertHtml(state, html + "</body></html>", dir.path() / "sheet.css");
    }
}

BENCHMARK(BM_LongParagraph)->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_BigTable)->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ManyPictures)->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LongStyleSheet)->RangeMultiplier(10)->Range(1, 100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
