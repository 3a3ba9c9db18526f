// Converting a styled page: the style sheet is compiled once per converter, so
// the time grows with the page and the sheet, not with their product.
#include <HtmlToIp/HtmlToIpConverter.h>

#include "platform/PathText.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;
    using HtmlToIp::detail::platform::WideFromPath;

    // Argument: rules in the sheet, and paragraphs in the page.
    void BM_ConvertStyledPage(benchmark::State& state)
    {
        const auto size = static_cast<int>(state.range(0));
        const fs::path dir = fs::temp_directory_path() / ("ip_styled_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            std::ofstream css(dir / "sheet.css");
            for (int i = 0; i < size; ++i)
                css << ".c" << i << " { color: red; text-align: left; }\n";
            std::ofstream html(dir / "page.html");
            html << "<html><body>";
            for (int i = 0; i < size; ++i)
                html << "<p class=\"c" << i % 50 << "\">paragraph " << i << " <b>bold</b></p>";
            html << "</body></html>";
        }
        HtmlToIp::HtmlToIpConverter converter(WideFromPath(dir / "sheet.css"));
        const std::wstring page = WideFromPath(dir / "page.html");
        const std::wstring ip = WideFromPath(dir / "page.ip");
        for (auto _ : state)
        {
            if (!converter.Convert(page, ip).empty())
                state.SkipWithError("conversion failed");
            state.PauseTiming();
            static_cast<void>(converter.WriteEmptyIPs(ip));
            state.ResumeTiming();
        }
        fs::remove_all(dir);
    }
}

BENCHMARK(BM_ConvertStyledPage)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
