// Converts real web pages through the public API and measures, in the same
// run, the bare HTML parser on the same bytes: MB/s of each, their ratio, and
// the peak memory of every measurement. MyHTML parses twice: as shipped, in
// one piece, and as a conversion reads a long document, in chunks between
// which its cache of freed strings is forgotten (that cache's search makes
// MyHTML's own parse of a long document superlinear).
//
//   real_pages_bench [--runs N] [--out DIR] [--root DIR] FILE...
//
// Three workloads: the pages one by one (each a section of one IP document,
// as htmltoip converts several files), all of them concatenated into one
// HTML file, and the content of their bodies in one block of one file (as
// pages that wrap everything in one <div> hold it: the parser finishes that
// block only at the end). --root names the directory the pages' relative picture paths
// start from; the concatenated file is placed so that they resolve from it as
// well (links to the root's entries beside it and one level up). Every run is
// a child process of its own, so that its peak resident memory is its own;
// the conversion and the parsers take turns, run by run, so that the
// machine's slow spells do not fall on one of them only.
#include "ParserBackend.h"

#include <HtmlToIp/HtmlToIpConverter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;
    using HtmlParsers::ParserBackend;

    std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    struct RunResult
    {
        double seconds = 0;
        double peakMegabytes = 0;
        std::vector<double> rounds; // each run's time, in the order run
        bool ok = false;
    };

    // Runs body in a child process; its time comes back through a pipe, its
    // peak memory from the kernel's accounting of the child.
    RunResult InChild(const std::function<bool()>& body)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return {};
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close(channel[0]);
            const auto start = std::chrono::steady_clock::now();
            const bool ok = body();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double message[2] = {seconds, ok ? 1.0 : 0.0};
            const bool written = ::write(channel[1], message, sizeof message) == static_cast<ssize_t>(sizeof message);
            ::_exit(written ? 0 : 1);
        }
        ::close(channel[1]);
        RunResult result;
        double message[2] = {0, 0};
        const bool read = child > 0 && ::read(channel[0], message, sizeof message) == static_cast<ssize_t>(sizeof message);
        ::close(channel[0]);
        int status = 0;
        rusage usage{};
        if (child <= 0 || ::wait4(child, &status, 0, &usage) != child || !read || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return result;
        result.seconds = message[0];
        result.ok = message[1] != 0;
        result.peakMegabytes = usage.ru_maxrss / 1024.0; // kilobytes on Linux
        return result;
    }

    // Keeps the best time and the highest peak of the runs it is given.
    void Keep(RunResult& best, const RunResult& run, bool first)
    {
        best.seconds = first ? run.seconds : std::min(best.seconds, run.seconds);
        best.peakMegabytes = first ? run.peakMegabytes : std::max(best.peakMegabytes, run.peakMegabytes);
        best.ok = (first || best.ok) && run.ok;
    }

    // Runs each body runs times, taking turns (one run of each, then the
    // next round), so that a slow spell of the machine falls on all of them
    // alike and their ratios hold; the best time and highest peak of each.
    std::vector<RunResult> MeasureInTurns(int runs, const std::vector<std::function<bool()>>& bodies)
    {
        std::vector<RunResult> best(bodies.size());
        for (int round = 0; round < runs; ++round)
            for (std::size_t i = 0; i < bodies.size(); ++i)
            {
                const RunResult run = InChild(bodies[i]);
                Keep(best[i], run, round == 0);
                best[i].rounds.push_back(run.seconds);
            }
        return best;
    }

    // The median over rounds of the ratio of two bodies' times in the same
    // round: runs next to each other share the machine's state of the moment.
    double MedianRoundRatio(const RunResult& numerator, const RunResult& denominator)
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < numerator.rounds.size() && i < denominator.rounds.size(); ++i)
            if (denominator.rounds[i] > 0)
                ratios.push_back(numerator.rounds[i] / denominator.rounds[i]);
        if (ratios.empty())
            return 0;
        std::sort(ratios.begin(), ratios.end());
        const std::size_t middle = ratios.size() / 2;
        return ratios.size() % 2 != 0 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    }

    bool ParseAll(const ParserBackend& backend, const std::vector<fs::path>& files)
    {
        std::vector<std::string> pages;
        for (const auto& file : files)
            pages.push_back(ReadFile(file));
        bool ok = true;
        for (const auto& page : pages)
            ok = backend.parseOnly(page, backend.hasDepthCap) && ok;
        return ok;
    }

    void RemoveDocument(const fs::path& ip)
    {
        for (const char* extension : {".ip", ".+BA_P", ".+BH"})
            fs::remove(fs::path(ip).replace_extension(extension));
    }

    bool ConvertAll(const std::vector<fs::path>& files, const fs::path& ip)
    {
        HtmlToIp::HtmlToIpConverter converter(L"");
        bool ok = true;
        for (const auto& file : files)
        {
            const std::wstring result = converter.Convert(file.wstring(), ip.wstring());
            if (result.find(L"Error") != std::wstring::npos)
            {
                std::fprintf(stderr, "%s: %ls\n", file.string().c_str(), result.c_str());
                ok = false;
            }
        }
        return ok;
    }

    // Writes the pages as one file in dir/all, with the root's entries linked
    // beside it and one level up, so that "x.png" and "../x.png" still resolve.
    fs::path WriteConcatenated(const std::vector<fs::path>& files, const fs::path& root, const fs::path& dir)
    {
        const fs::path all = dir / "all" / "all.html";
        fs::create_directories(all.parent_path());
        if (!root.empty())
            for (const auto& entry : fs::directory_iterator(root))
                if (entry.is_directory())
                    for (const fs::path& at : {dir, all.parent_path()})
                        fs::create_directory_symlink(entry.path(), at / entry.path().filename());
        std::ofstream out(all, std::ios::binary);
        for (const auto& file : files)
            out << ReadFile(file) << '\n';
        return all;
    }

    // The same with the content of each page's body, one after another,
    // inside one <div> of one page.
    fs::path WriteInOneBlock(const std::vector<fs::path>& files, const fs::path& all)
    {
        const fs::path oneBlock = all.parent_path() / "one-block.html";
        std::ofstream out(oneBlock, std::ios::binary);
        out << "<!DOCTYPE html>\n<html><head><title>All pages</title></head><body><div class=\"document\">\n";
        for (const auto& file : files)
        {
            const std::string page = ReadFile(file);
            std::size_t from = 0;
            if (const std::size_t open = page.find("<body"); open != std::string::npos)
                if (const std::size_t close = page.find('>', open); close != std::string::npos)
                    from = close + 1;
            const std::size_t end = page.rfind("</body>");
            out << page.substr(from, end != std::string::npos && end >= from ? end - from : std::string::npos) << '\n';
        }
        out << "</div></body></html>\n";
        return oneBlock;
    }

    struct Row
    {
        std::string what;
        RunResult result;
    };

    void Print(const Row& row, double megabytes)
    {
        std::printf("  %-28s %8.3f s %8.1f MB/s %9.1f MB peak %6.1fx input%s\n", row.what.c_str(),
                    row.result.seconds, megabytes / row.result.seconds, row.result.peakMegabytes,
                    row.result.peakMegabytes / megabytes, row.result.ok ? "" : "  (failures)");
    }

    int Usage()
    {
        std::fprintf(stderr, "usage: real_pages_bench [--runs N] [--out DIR] [--root DIR] FILE...\n");
        return 2;
    }
}

int main(int argc, char** argv)
{
    int runs = 3;
    fs::path out = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path root;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if ((arg == "--runs" || arg == "--out" || arg == "--root") && i + 1 < argc)
        {
            const std::string value = argv[++i];
            if (arg == "--runs")
                runs = std::max(1, std::atoi(value.c_str()));
            else if (arg == "--out")
                out = value;
            else
                root = value;
        }
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            files.emplace_back(arg);
    }
    if (files.empty())
        return Usage();

    std::uintmax_t bytes = 0;
    for (const auto& file : files)
        bytes += fs::file_size(file);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    const fs::path dir = out / ("htmltoip_real_pages_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path all = WriteConcatenated(files, root, dir);
    const std::vector<fs::path> allFiles{all};
    const std::vector<fs::path> oneBlockFiles{WriteInOneBlock(files, all)};
    const fs::path ip = dir / "pages.ip";

    std::vector<const ParserBackend*> parsers{&HtmlParsers::ModestBackend(), &HtmlParsers::ModestInPiecesBackend()};
#if defined(HTML_PARSERS_WITH_GUMBO)
    parsers.push_back(&HtmlParsers::GumboBackend());
#endif
    std::printf("%zu pages, %.1f MB; best of %d runs; IP documents in %s\n", files.size(), megabytes, runs,
                dir.string().c_str());
    struct Ratio
    {
        std::string what;
        double ofBest;      // best time against best time
        double roundMedian; // the median of each round's ratio
    };
    std::vector<Ratio> ratios;
    const char* const workloads[] = {"pages one by one", "all pages as one file", "all bodies in one block"};
    const char* const shortNames[] = {"pages", "all", "one block"};
    for (int workload = 0; workload < 3; ++workload)
    {
        const std::vector<fs::path>& input = workload == 0 ? files : workload == 1 ? allFiles : oneBlockFiles;
        const double inputMegabytes =
            workload == 2 ? static_cast<double>(fs::file_size(oneBlockFiles.front())) / 1e6 : megabytes;
        std::printf("%s (%.1f MB):\n", workloads[workload], inputMegabytes);
        std::vector<std::function<bool()>> bodies{[&] {
            RemoveDocument(ip);
            return ConvertAll(input, ip);
        }};
        for (const ParserBackend* parser : parsers)
            bodies.push_back([&input, parser] { return ParseAll(*parser, input); });
        const std::vector<RunResult> results = MeasureInTurns(runs, bodies);
        RemoveDocument(ip);
        const Row converted{"conversion (public API)", results[0]};
        Print(converted, inputMegabytes);
        for (std::size_t i = 0; i < parsers.size(); ++i)
        {
            const Row parsed{std::string(parsers[i]->name) + " parse only", results[i + 1]};
            Print(parsed, inputMegabytes);
            const std::string what =
                std::string(shortNames[workload]) + ", conversion / " + parsers[i]->name + " parse only";
            ratios.push_back({what, parsed.result.seconds / converted.result.seconds,
                              MedianRoundRatio(parsed.result, converted.result)});
        }
    }
    std::printf("throughput ratios (of the best runs; median of the rounds' own):\n");
    for (const Ratio& ratio : ratios)
        std::printf("  %-50s %5.2fx %5.2fx\n", ratio.what.c_str(), ratio.ofBest, ratio.roundMedian);
    fs::remove_all(dir);
    return 0;
}
