// Cost of the picture paths: quantity formatting, a typical inline SVG with
// quantities, a raster data URL, and an SVG at the pixel budget.

#include <HtmlToIp/PictureParser.h>

#include "picture/QuantityFormatter.h"

#include <benchmark/benchmark.h>

namespace
{
    // Built once at namespace scope, so no benchmark times constructing the mappings.
    const HtmlToIp::UnitMappings kMappings = {{L"TL_F", {L"kN", 0.001, 2}}, {L"TL_FL", {L"kNm", 0.001, 2}}};

    void FormatQuantityWithMapping(benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize(HtmlToIp::detail::FormatQuantity(L"FORCE", L"-12345.678", kMappings));
    }
    BENCHMARK(FormatQuantityWithMapping);

    void ParseTypicalSvgWithQuantities(benchmark::State& state)
    {
        std::wstring svg = L"<svg width=\"400\" height=\"300\"><rect x=\"10\" y=\"10\" width=\"380\" height=\"280\" "
                           L"fill=\"none\" stroke=\"black\"/>";
        // Twenty lines at y = 20, 33, ..., 267, each with one convert tspan whose value is 0.5,
        // 1000.5, ..., 19000.5.
        for (int i = 0; i < 20; ++i)
            svg += L"<text x=\"20\" y=\"" + std::to_wstring(20 + 13 * i) +
                   L"\">N = <tspan class=\"convert\" dt-t=\"FORCE\" dt-v=\"" + std::to_wstring(1000 * i) +
                   L".5\">?</tspan></text>";
        svg += L"</svg>";
        // The parser is configured before the loop, so only Parse is timed.
        HtmlToIp::PictureParser parser;
        parser.SetUnitMappings(kMappings);
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(svg));
    }
    BENCHMARK(ParseTypicalSvgWithQuantities)->Unit(benchmark::kMillisecond);

    void ParsePngDataUrl(benchmark::State& state)
    {
        // 64 KiB of base64 behind a PNG signature; only decoded and checked.
        std::wstring url = L"data:image/png;base64,iVBORw0KGgo";
        url += std::wstring(64 * 1024, L'A');
        // 11 prefix characters plus 65536 'A's make 65547; the extra 'A' brings the length to
        // 65548, a multiple of 4.
        url += L"A";
        const HtmlToIp::PictureParser parser;
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(url));
    }
    BENCHMARK(ParsePngDataUrl)->Unit(benchmark::kMicrosecond);

    void ParseSvgAtPixelBudget(benchmark::State& state)
    {
        const HtmlToIp::PictureParser parser;
        for (auto _ : state)
            benchmark::DoNotOptimize(parser.Parse(L"<svg width=\"1e9\" height=\"1e9\"><circle r=\"4e8\"/></svg>"));
    }
    // A fixed three iterations keeps the run count independent of how long each parse takes.
    BENCHMARK(ParseSvgAtPixelBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
}
