// The cost of appending one section to documents of different sizes: it
// should not grow with the document (on open only the last frames and a
// bounded slice of the incremental check are read). And the sizes of the
// state files after many conversions and after WriteEmptyIPs.
#include <HtmlToIp/HtmlToIpConverter.h>

#include "converter/IpDocumentStore.h"
#include "platform/PathText.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
    using namespace HtmlToIp::detail;
    namespace fs = std::filesystem;

    // Twenty paragraph records whose texts end in 0 through 19, so no two records are equal.
    Section MakeSection()
    {
        Section section;
        for (int i = 0; i < 20; ++i)
        {
            ParagraphRecord paragraph;
            paragraph.paragraph.text = L"A paragraph of ordinary length that stands in for converted text " +
                                       std::to_wstring(i);
            section.records.push_back(paragraph);
        }
        return section;
    }

    // The document is reopened on every call, so each append includes the cost of opening; the
    // section parameter is taken by value and copied per call.
    void AppendOnce(const fs::path& ip, Section section)
    {
        StoreWarnings warnings;
        auto store = IpDocumentStore::Open(platform::SystemFileSystem(), ip, warnings);
        // A failed open, shown by an empty result, and a false from AppendSection both throw, and
        // the exception propagates out of the benchmark function.
        if (!store || !(*store)->AppendSection(section, L"bench.html", warnings))
            throw std::runtime_error("append failed");
    }

    // Argument: sections already in the document.
    void BM_AppendSection(benchmark::State& state)
    {
        // The process id in the name keeps concurrent runs apart, and remove_all clears anything a
        // previous run left behind.
        const fs::path dir = fs::temp_directory_path() / ("ip_append_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path ip = dir / "doc.ip";
        const Section section = MakeSection();
        // Pre-fills the document with range(0) sections outside the timed loop, so only the
        // appends below are measured.
        for (int64_t i = 0; i < state.range(0); ++i)
            AppendOnce(ip, section);
        // Each timed iteration adds one more section, so the document grows slightly while being
        // measured.
        for (auto _ : state)
            AppendOnce(ip, section);
        // Read after the loop, the sizes include the sections appended during timing as well.
        state.counters["document_MB"] = static_cast<double>(fs::file_size(ip)) / 1e6;
        // BinaryStatePath(ip) names the log that sits beside the document.
        state.counters["log_MB"] = static_cast<double>(fs::file_size(BinaryStatePath(ip))) / 1e6;
        fs::remove_all(dir);
    }

    // Argument: conversions. Reports the state files' sizes after them and
    // after a WriteEmptyIPs that follows.
    void BM_StateFileSizes(benchmark::State& state)
    {
        const fs::path dir = fs::temp_directory_path() / ("ip_state_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path ip = dir / "doc.ip";
        {
            // The inner block closes the stream, flushing the HTML to disk before any conversion
            // reads it.
            std::ofstream html(dir / "in.html");
            html << "<html><body><h1>Title</h1><p>A paragraph of ordinary length that stands in for converted "
                    "text.</p><ul><li>one</li><li>two</li></ul></body></html>";
        }
        // An empty path makes the converter use its built-in style sheet.
        HtmlToIp::HtmlToIpConverter converter(L"");
        const std::wstring in = platform::WideFromPath(dir / "in.html");
        const std::wstring out = platform::WideFromPath(ip);
        // With Iterations(1) the body runs once: range(0) conversions into the same output, then
        // the measurements.
        for (auto _ : state)
        {
            // An empty returned string counts as success here; any other text marks the run as
            // failed.
            for (int64_t i = 0; i < state.range(0); ++i)
                if (!converter.Convert(in, out).empty())
                    state.SkipWithError("conversion failed");
            state.counters["document_bytes"] = static_cast<double>(fs::file_size(ip));
            state.counters["log_bytes"] = static_cast<double>(fs::file_size(BinaryStatePath(ip)));
            state.counters["header_bytes"] = static_cast<double>(fs::file_size(HeaderStatePath(ip)));
            // Resets the same output, so the next counters can be compared with those just taken.
            if (!converter.WriteEmptyIPs(out).empty())
                state.SkipWithError("WriteEmptyIPs failed");
            state.counters["log_bytes_after_reset"] = static_cast<double>(fs::file_size(BinaryStatePath(ip)));
            state.counters["header_bytes_after_reset"] = static_cast<double>(fs::file_size(HeaderStatePath(ip)));
        }
        fs::remove_all(dir);
    }
}

// Pre-filled sizes of 10, 1000 and 10000 sections show whether the cost of one append stays flat
// as the document grows.
BENCHMARK(BM_AppendSection)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateFileSizes)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
