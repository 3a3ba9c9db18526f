// Whole conversions of deeply nested documents: with the tree's depth capped,
// time grows linearly with the nesting depth (and so with the input size).
#include <HtmlToIp/HtmlToIpConverter.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    // Writes range(0) opening tags, the text, then range(0) closing tags; for divs at 1000 that is
    // 5*1000 + 9 + 6*1000 = 11009 bytes, for lists 18 bytes per level plus the text.
    void ConvertNested(benchmark::State& state, const std::string& open, const std::string& close)
    {
        const fs::path dir = fs::temp_directory_path() / ("ip_depth_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path html = dir / "deep.html";
        {
            std::ofstream out(html, std::ios::binary);
            for (int64_t i = 0; i < state.range(0); ++i)
                out << open;
            out << "deep text";
            for (int64_t i = 0; i < state.range(0); ++i)
                out << close;
        }
        const fs::path ip = dir / "deep.ip";
        HtmlToIp::HtmlToIpConverter converter(L"");
        for (auto _ : state)
        {
            state.PauseTiming();
            // Only the output document is removed before each conversion, and that happens with
            // timing paused.
            fs::remove(ip);
            state.ResumeTiming();
            const std::wstring result = converter.Convert(html.wstring(), ip.wstring());
            // Success is judged by the absence of "Error" in the returned text.
            if (result.find(L"Error") != std::wstring::npos)
                state.SkipWithError("conversion failed");
        }
        state.counters["input_MB"] = static_cast<double>(fs::file_size(html)) / 1e6;
        // N is the nesting depth, the value the complexity fit is run against.
        state.SetComplexityN(state.range(0));
        fs::remove_all(dir);
    }

    void BM_ConvertNestedDivs(benchmark::State& state) { ConvertNested(state, "<div>", "</div>"); }
    void BM_ConvertNestedLists(benchmark::State& state) { ConvertNested(state, "<ul><li>", "</li></ul>"); }
}

// Depths 1000, 10000, 100000 and 1000000; Complexity() with no argument lets the library pick the
// best-fitting curve.
BENCHMARK(BM_ConvertNestedDivs)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ConvertNestedLists)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
