// Whole conversions of deeply nested documents: with the tree's depth capped,
// time grows linearly with the nesting depth (and so with the input size).
#include "ConvertFileBench.h"

namespace
{
    std::string Nested(const std::string& open, const std::string& close, std::int64_t depth)
    {
        std::string html;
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
}

BENCHMARK(BM_ConvertNestedDivs)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConvertNestedLists)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
