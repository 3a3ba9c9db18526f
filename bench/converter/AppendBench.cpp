// The cost of appending one section to documents of different sizes: it
// should not grow with the document (only the last frames are read on open).
#include "converter/IpDocumentStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace
{
    using namespace HtmlToIp::detail;
    namespace fs = std::filesystem;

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

    void AppendOnce(const fs::path& ip, Section section)
    {
        StoreWarnings warnings;
        auto store = IpDocumentStore::Open(platform::SystemFileSystem(), ip, warnings);
        if (!store || !(*store)->AppendSection(section, L"bench.html", warnings))
            throw std::runtime_error("append failed");
    }

    // Argument: sections already in the document.
    void BM_AppendSection(benchmark::State& state)
    {
        const fs::path dir = fs::temp_directory_path() / ("ip_append_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path ip = dir / "doc.ip";
        const Section section = MakeSection();
        for (int64_t i = 0; i < state.range(0); ++i)
            AppendOnce(ip, section);
        for (auto _ : state)
            AppendOnce(ip, section);
        state.counters["document_MB"] = static_cast<double>(fs::file_size(ip)) / 1e6;
        fs::remove_all(dir);
    }
}

BENCHMARK(BM_AppendSection)->Arg(0)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
