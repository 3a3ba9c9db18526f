#pragma once
// Whole conversions of a generated HTML file through the public API, for the
// benchmarks of converter_bench: the file is written once, each iteration
// converts it into a fresh IP document.
#include <HtmlToIp/HtmlToIpConverter.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ConverterBench
{
    namespace fs = std::filesystem;

    // A scratch directory of this process's own, removed on destruction.
    class ScratchDirectory
    {
    public:
        explicit ScratchDirectory(const std::string& name)
            : path_(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
        {
            fs::remove_all(path_);
            fs::create_directories(path_);
        }
        ~ScratchDirectory() { fs::remove_all(path_); }
        ScratchDirectory(const ScratchDirectory&) = delete;
        ScratchDirectory& operator=(const ScratchDirectory&) = delete;
        const fs::path& path() const { return path_; }

    private:
        fs::path path_;
    };

    // Converts html (written to a file) in every iteration; cssPath as the
    // converter takes it ("" for the built-in sheet). Reports the input's
    // size and the benchmark's argument as N for the complexity fit.
    inline void ConvertHtml(benchmark::State& state, const std::string& html, const fs::path& cssPath = {})
    {
        const ScratchDirectory dir("ip_convert_bench");
        const fs::path page = dir.path() / "page.html";
        std::ofstream(page, std::ios::binary) << html;
        const fs::path ip = dir.path() / "page.ip";
        HtmlToIp::HtmlToIpConverter converter(cssPath.wstring());
        for (auto _ : state)
        {
            state.PauseTiming();
            // The state files too: else each conversion would first restore the sections of the last.
            for (const char* extension : {".ip", ".+BA_P", ".+BH"})
                fs::remove(fs::path(ip).replace_extension(extension));
            state.ResumeTiming();
            const std::wstring result = converter.Convert(page.wstring(), ip.wstring());
            if (result.find(L"Error") != std::wstring::npos)
                state.SkipWithError("conversion failed");
        }
        state.counters["input_MB"] = static_cast<double>(html.size()) / 1e6;
        state.SetComplexityN(state.range(0));
    }
}
