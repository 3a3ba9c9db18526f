// Whole conversions of deeply nested documents: with the tree's depth capped,
// time grows linearly with the nesting depth (and so with the input size).
// Likewise for table rows under a cell spanning every row and 1,000 columns:
// with the cap on span cells, time grows with the rows, not rows x columns.
#include "ConvertFileBench.h"

namespace
{
    std::string Nested(const std::string& open, const std::string& close, std::int64_t depth,
                       const std::string& prefix = "")
    {
        std::string html = prefix;
        for (std::int64_t i = 0; i < depth; ++i)
            html += open;
        html += "deep text";
        for (std::int64_t i = 0; i < depth; ++i)
            html += close;
        return html;
    }

    void BM_ConvertNestedDivs(benchmark::State& state)
    {
        ConverterBench::ConvertHtml(state, Nested("<div>", "</div>", state.range(0)));
    }
    void BM_ConvertNestedLists(benchmark::State& state)
    {
        ConverterBench::ConvertHtml(state, Nested("<ul><li>", "</li></ul>", state.range(0)));
    }
    void BM_ConvertSpannedTableRows(benchmark::State& state)
    {
        ConverterBench::ConvertHtml(state, Nested("<tr><td>cell</td></tr>", "", state.range(0),
                                                  "<table><tr><td colspan=1000 rowspan=0>top</td></tr>"));
    }
}

BENCHMARK(BM_ConvertNestedDivs)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConvertNestedLists)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConvertSpannedTableRows)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();
