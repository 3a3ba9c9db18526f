// Style-sheet reading must stay linear in the sheet's size: many rules, one
// very long selector, deeply commented text.

#include "css/CssSheetParser.h"
#include "css/StyleResolver.h"

#include <HtmlToIp/CssParser.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
    // Each index adds one rule with its own class selector, three declarations, a comment and an
    // !important flag, so the sheet grows linearly with count; count 2 gives the rules for .class0
    // and .class1, one per line.
    std::wstring ManyRules(std::int64_t count)
    {
        std::wstring sheet;
        for (std::int64_t i = 0; i < count; ++i)
            sheet += L".class" + std::to_wstring(i) + L" { color: red; width: " + std::to_wstring(i) +
                     L"px; /* note */ text-align: center !important; }\n";
        return sheet;
    }

    void BM_ParseManyRules(benchmark::State& state)
    {
        // The sheet is built once, outside the timed loop, so only parsing is measured.
        const std::wstring sheet = ManyRules(state.range(0));
        for (auto _ : state)
        {
            // A fresh parser each iteration keeps rules from piling up across iterations, which
            // would skew later runs.
            HtmlToIp::CssParser parser;
            HtmlToIp::detail::ParseStyleSheet(sheet, parser.rules);
            benchmark::DoNotOptimize(parser.rules.size());
        }
        // The rule count is the N that Complexity() fits the measured times against.
        state.SetComplexityN(state.range(0));
        // Bytes are wide characters times sizeof(wchar_t), so the reported throughput depends on
        // the platform's wchar_t width.
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.size() * sizeof(wchar_t)));
    }
    // Multiplier 10 over 1000..100000 runs 1000, 10000 and 100000 rules.
    BENCHMARK(BM_ParseManyRules)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

    void BM_ParseLongSelector(benchmark::State& state)
    {
        std::wstring sheet = L".";
        // range/20 copies of a 20-character word make the selector about range(0) characters long:
        // 20000 gives 1000 copies, plus the leading dot.
        for (std::int64_t i = 0; i < state.range(0) / 20; ++i)
            sheet += L"verylongselectorname";
        sheet += L" { color: red; }";
        for (auto _ : state)
        {
            HtmlToIp::CssParser parser;
            HtmlToIp::detail::ParseStyleSheet(sheet, parser.rules);
            benchmark::DoNotOptimize(parser.rules.size());
        }
        state.SetComplexityN(state.range(0));
    }
    BENCHMARK(BM_ParseLongSelector)->RangeMultiplier(10)->Range(20000, 2000000)->Complexity();

    // A compound selector list and an unclosed comment: paths that rescan
    // text in a careless tokenizer.
    void BM_ParseAdversarial(benchmark::State& state)
    {
        // Eight characters per prefix copy, "{}", then three per suffix copy: range 1000 gives
        // 8000 + 2 + 3000 = 11002 characters.
        std::wstring sheet;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            sheet += L"/*/*/*a,";
        sheet += L"{}";
        for (std::int64_t i = 0; i < state.range(0); ++i)
            sheet += L"(\"\\";
        for (auto _ : state)
        {
            HtmlToIp::CssParser parser;
            HtmlToIp::detail::ParseStyleSheet(sheet, parser.rules);
            benchmark::DoNotOptimize(parser.rules.size());
        }
        state.SetComplexityN(state.range(0));
    }
    BENCHMARK(BM_ParseAdversarial)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

    void BM_ResolveElementStyle(benchmark::State& state)
    {
        HtmlToIp::CssParser parser;
        // The sheet is parsed and the resolver built before the loop, so each iteration times only
        // one lookup.
        HtmlToIp::detail::ParseStyleSheet(ManyRules(state.range(0)), parser.rules);
        const HtmlToIp::detail::StyleResolver resolver(parser.rules);
        // Both Args exceed 42, so class7 and class42 each match a rule; "other" matches none.
        const std::vector<std::wstring> classes{L"class7", L"other", L"class42"};
        for (auto _ : state)
            benchmark::DoNotOptimize(resolver.GetValue({L"p", classes, L""}, L"width"));
    }
    // A small and a large rule set show how lookup cost scales with the sheet's size.
    BENCHMARK(BM_ResolveElementStyle)->Arg(100)->Arg(100000);
}
