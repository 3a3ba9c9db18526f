// Measures HTML5 parsers: conformance on html5lib's tree-construction data,
// parse-only speed on real pages, and time against nesting depth.
//
//   html_parser_measure conformance DIR [--min-passes N] [--show-failures]
//   html_parser_measure speed FILE...
//   html_parser_measure depth [MAX_UNCAPPED_DEPTH [MAX_CAPPED_DEPTH]]
//
// conformance exits 77 when DIR does not exist (CTest reports the test as
// skipped) and 1 when the library's parser passes fewer than N cases.
#include "ParserBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace HtmlParsers;
    namespace fs = std::filesystem;

    std::vector<const ParserBackend*> Backends()
    {
        // MyHTML is always measured; gumbo joins only when built with HTML_PARSERS_WITH_GUMBO.
        std::vector<const ParserBackend*> backends{&ModestBackend()};
#if defined(HTML_PARSERS_WITH_GUMBO)
        backends.push_back(&GumboBackend());
#endif
        return backends;
    }

    std::string ReadFile(const fs::path& path)
    {
        // Read in binary so bytes reach the parser unchanged; a file that can't be opened yields
        // an empty string.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    struct TreeCase
    {
        std::string data;
        std::string document;
        bool fragment = false;
        bool scripting = false;
    };

    // html5lib's .dat format: cases begin with "#data"; each section runs to
    // the next line naming a section; the expected tree follows "#document".
    std::vector<TreeCase> ReadCases(const std::string& text)
    {
        std::vector<TreeCase> cases;
        std::istringstream in(text);
        std::string line;
        std::string section;
        std::vector<std::string> lines;
        // flush joins the collected lines with "\n" into the latest case. Only #data and #document
        // are kept; error and other sections are dropped.
        const auto flush = [&] {
            if (section.empty())
                return;
            std::string joined;
            for (std::size_t i = 0; i < lines.size(); ++i)
                joined += (i ? "\n" : "") + lines[i];
            TreeCase& current = cases.back();
            if (section == "#data")
                current.data = joined;
            else if (section == "#document")
            {
                // The blank line separating cases ends up as a trailing newline. Lines {"|
                // <html>", ""} join to "| <html>\n" and are trimmed to "| <html>".
                while (!joined.empty() && joined.back() == '\n')
                    joined.pop_back();
                current.document = joined;
            }
            lines.clear();
        };
        while (std::getline(in, line))
        {
            const bool header = line == "#data" || line == "#errors" || line == "#new-errors" ||
                                line == "#document" || line == "#document-fragment" || line == "#script-on" ||
                                line == "#script-off";
            // "#data" starts a case only at the top or after a #document.
            if (header && (line != "#data" || section.empty() || section == "#document"))
            {
                flush();
                section = line;
                if (line == "#data")
                    cases.emplace_back();
                else if (line == "#document-fragment")
                    cases.back().fragment = true;
                else if (line == "#script-on")
                    cases.back().scripting = true;
                continue;
            }
            lines.push_back(line);
        }
        flush();
        return cases;
    }

    int Conformance(const fs::path& dir, long minPasses, bool showFailures)
    {
        std::error_code ec;
        // The error_code overload turns an unreadable path into a skip instead of an exception.
        if (!fs::is_directory(dir, ec))
        {
            std::printf("html5lib data not found at %s: skipped\n", dir.string().c_str());
            return 77;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".dat")
                files.push_back(entry.path());
        // Sorting fixes the case order, so failure listings come out the same on every run.
        std::sort(files.begin(), files.end());
        std::vector<TreeCase> cases;
        for (const auto& file : files)
            for (auto& c : ReadCases(ReadFile(file)))
                cases.push_back(std::move(c));

        int status = 0;
        for (const ParserBackend* backend : Backends())
        {
            long passed = 0, failed = 0, fragments = 0, scripted = 0;
            for (const auto& c : cases)
            {
                if (c.fragment)
                {
                    ++fragments;
                    continue;
                }
                if (c.scripting)
                {
                    ++scripted; // the library parses with scripting off
                    continue;
                }
                // A pass needs the dump to equal the expected tree byte for byte.
                const std::string tree = backend->dumpDocument(c.data);
                if (tree == c.document)
                {
                    ++passed;
                    continue;
                }
                ++failed;
                if (showFailures)
                    std::printf("--- %s failed\n#data\n%s\n#expected\n%s\n#got\n%s\n", backend->name, c.data.c_str(),
                                c.document.c_str(), tree.c_str());
            }
            std::printf("%s: %ld of %ld document cases passed (%.1f%%); skipped %ld fragment and %ld scripting cases\n",
                        backend->name, passed, passed + failed, 100.0 * passed / std::max(1L, passed + failed),
                        fragments, scripted);
            // Only MyHTML's count is checked; the default minPasses of 0 never fails.
            if (backend == &ModestBackend() && passed < minPasses)
            {
                std::printf("FAILED: %ld passes, fewer than the %ld measured before\n", passed, minPasses);
                status = 1;
            }
        }
        return status;
    }

    template <class F>
    double BestSeconds(int runs, F&& body)
    {
        // Starting at 1e300 lets the first run always replace it; runs of 0 or fewer return 1e300.
        double best = 1e300;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            body();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }

    int Speed(const std::vector<std::string>& paths)
    {
        // Every page is read before any timing starts, so file I/O is not measured.
        std::vector<std::string> pages;
        std::size_t bytes = 0;
        for (const auto& path : paths)
        {
            pages.push_back(ReadFile(path));
            bytes += pages.back().size();
        }
        std::printf("%zu pages, %.1f MB\n", pages.size(), bytes / 1e6);
        for (const ParserBackend* backend : Backends())
            for (const bool capped : {false, true})
            {
                if (capped && !backend->hasDepthCap)
                    continue;
                bool ok = true;
                const double seconds = BestSeconds(3, [&] {
                    for (const auto& page : pages)
                        ok = backend->parseOnly(page, capped) && ok;
                });
                // One run parses every page once; throughput is total bytes over the best run's
                // time.
                std::printf("%-16s %-8s %7.3f s  %7.1f MB/s%s\n", backend->name, capped ? "capped" : "uncapped",
                            seconds, bytes / 1e6 / seconds, ok ? "" : "  (some parses failed)");
            }
        return 0;
    }

    // Nested("<div>", 3) gives "<div><div><div>deep", with no closing tags; the extra 4 reserved
    // bytes hold "deep".
    std::string Nested(std::string_view open, std::size_t depth)
    {
        std::string html;
        html.reserve(open.size() * depth + 4);
        for (std::size_t i = 0; i < depth; ++i)
            html += open;
        return html + "deep";
    }

    int Depth(std::size_t maxUncapped, std::size_t maxCapped)
    {
        std::printf("%-16s %-10s %-8s %9s %10s\n", "parser", "markup", "cap", "depth", "seconds");
        for (const ParserBackend* backend : Backends())
            for (const std::string_view open : {std::string_view("<div>"), std::string_view("<ul><li>")})
                for (const bool capped : {false, true})
                    for (std::size_t depth = 1000; depth <= (capped ? maxCapped : maxUncapped); depth *= 10)
                    {
                        // A backend without a cap gets no capped rows.
                        if (capped && !backend->hasDepthCap)
                            break;
                        const std::string html = Nested(open, depth);
                        // A single run per depth, since the deepest inputs are the slowest to
                        // parse.
                        const double seconds = BestSeconds(1, [&] { backend->parseOnly(html, capped); });
                        std::printf("%-16s %-10.*s %-8s %9zu %10.3f\n", backend->name, static_cast<int>(open.size()),
                                    open.data(), capped ? "capped" : "uncapped", depth, seconds);
                        // Flushing prints each row as soon as it is measured, before the next,
                        // longer run.
                        std::fflush(stdout);
                    }
        return 0;
    }
}

int main(int argc, char** argv)
{
    // Arguments exclude the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "conformance")
    {
        long minPasses = 0;
        bool showFailures = false;
        // Options follow DIR. Unknown options are ignored, as is a trailing --min-passes without a
        // value; a non-numeric count reads as 0.
        for (std::size_t i = 2; i < args.size(); ++i)
        {
            if (args[i] == "--min-passes" && i + 1 < args.size())
                minPasses = std::atol(args[++i].c_str());
            else if (args[i] == "--show-failures")
                showFailures = true;
        }
        return Conformance(args[1], minPasses, showFailures);
    }
    if (args.size() >= 2 && args[0] == "speed")
        return Speed({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "depth")
        return Depth(args.size() >= 2 ? std::strtoull(args[1].c_str(), nullptr, 10) : 100000,
                     args.size() >= 3 ? std::strtoull(args[2].c_str(), nullptr, 10) : 1000000);
    std::fprintf(stderr, "usage: %s conformance DIR [--min-passes N] [--show-failures] | speed FILE... | depth [MAX [MAX_CAPPED]]\n",
                 argc > 0 ? argv[0] : "html_parser_measure");
    // Exit status 2 for unrecognised usage, distinct from the conformance results 0, 1 and 77.
    return 2;
}
