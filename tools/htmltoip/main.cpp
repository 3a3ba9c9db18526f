// htmltoip: converts HTML files into one IP document, one section per file.
//
//   htmltoip [--css PATH] [--units FILE] [-j [N]] -o OUT.ip IN.html...
//
// With -j the files are read and walked on several threads (Prepare) while
// their sections are appended on the main thread in the order given.
//
// Exit status: 0 success (warnings go to stderr), 1 any conversion error,
// 2 wrong usage.
#include <HtmlToIp/HtmlToIpConverter.h>
#include <HtmlToIp/Version.h>

#include "OrderedJobs.h"
#include "UnitsFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    const char* const kUsage =
        "usage: htmltoip [--css PATH] [--units FILE] [-j [N]] -o OUT.ip IN.html...\n"
        "Converts each HTML file into one new section of the IP document OUT.ip\n"
        "(created when missing, appended to otherwise), in the order given.\n"
        "  --css PATH     a style sheet, or a directory holding Styles/DocumentStyles.css\n"
        "  --units FILE   unit mappings: one 'KEY UNIT FACTOR DECIMALS' per line (see UnitsFile.h)\n"
        "  -j, --jobs N   read up to N files at once (default 1; -j alone or 0: one per core);\n"
        "                 sections, warnings and errors still come in the order given\n"
        "  -o, --output   the IP document to write\n"
        "  --version      print the version\n"
        "Exit status: 0 success (warnings on stderr), 1 a conversion failed, 2 wrong usage.\n";

    // Prints the problem and then the full usage to stderr and returns exit status 2, so main can
    // return its result directly.
    int Usage(const char* problem)
    {
        std::fprintf(stderr, "htmltoip: %s\n%s", problem, kUsage);
        return 2;
    }

    // A job count: digits only, as make reads it.
    std::optional<std::size_t> JobCount(const std::string& text)
    {
        // At most six digits keep the value below one million, so std::stoul cannot overflow; an
        // empty text, a sign or any other character yields no count.
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoul(text);
    }

    void ShowProgress(std::size_t done, std::size_t total)
    {
        constexpr int kWidth = 40;
        // filled is the bar's share rounded down: 3 of 8 done gives 40 * 3 / 8 = 15 marks and 25
        // blanks, and %.*s takes that many characters from the row of marks. total must not be
        // zero.
        const int filled = static_cast<int>(kWidth * done / total);
        std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "########################################",
                     kWidth - filled, "", done, total);
        // The last call ends the bar's line so that later output starts on a fresh line.
        if (done == total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}

int main(int argc, char** argv)
{
    // Arguments are UTF-8; the library takes wide text.
    const auto FromUtf8 = [](const std::string& text) { return pugi::as_wide(text); };
    const auto ToUtf8 = [](const std::wstring& text) { return pugi::as_utf8(text); };
    std::string css, units, output;
    std::vector<std::string> inputs;
    std::size_t jobs = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it; false when the option
        // is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--css")
        {
            if (!value(css))
                return Usage("--css needs a path");
        }
        else if (arg == "--units")
        {
            if (!value(units))
                return Usage("--units needs a file");
        }
        else if (arg == "-o" || arg == "--output")
        {
            if (!value(output))
                return Usage("-o needs a path");
        }
        else if (arg == "-j" || arg == "--jobs")
        {
            // The count is optional: a next argument that is not a number is an input.
            const auto count = i + 1 < argc ? JobCount(argv[i + 1]) : std::nullopt;
            // -j without a count stores 0, which is later turned into one job per core.
            jobs = count.value_or(0);
            // The next argument is consumed only when it parsed as a count.
            i += count ? 1 : 0;
        }
        else if (arg.rfind("-j", 0) == 0 && JobCount(arg.substr(2)))
            jobs = *JobCount(arg.substr(2));
        else if (arg == "-h" || arg == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (arg == "--version")
        {
            std::printf("htmltoip %s\n", HtmlToIp::LibraryVersion());
            return 0;
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return Usage(("unknown option " + arg).c_str());
        else
            inputs.push_back(arg);
    }
    if (output.empty())
        return Usage("no output file (-o)");
    if (inputs.empty())
        return Usage("no input files");

    // Unit mappings are read and checked before any input is touched, so a missing or bad units
    // file ends the run with status 1 before any conversion.
    HtmlToIp::HtmlToIpConverter converter(FromUtf8(css));
    if (!units.empty())
    {
        std::ifstream in(units);
        if (!in)
        {
            std::fprintf(stderr, "htmltoip: Error: Could not open %s\n", units.c_str());
            return 1;
        }
        HtmlToIp::UnitMappings mappings;
        std::string error;
        if (!htmltoip_tool::ReadUnitsFile(in, mappings, error))
        {
            std::fprintf(stderr, "htmltoip: Error in %s: %s\n", units.c_str(), error.c_str());
            return 1;
        }
        converter.SetUnitMappings(mappings);
    }

    // hardware_concurrency may report 0 when it cannot tell, hence the floor of 1.
    if (jobs == 0)
        jobs = std::max(1u, std::thread::hardware_concurrency());

    // The bar is drawn only for several inputs and only when stderr is a terminal, so redirected
    // output holds the messages alone.
    const bool progress = inputs.size() > 1 && ::isatty(STDERR_FILENO);
    const std::wstring ipPath = FromUtf8(output);
    int status = 0;
    // Called once per file in input order; a non-empty result is printed on its own line, breaking
    // off the bar first, and the bar is then redrawn with i + 1 files done.
    const auto report = [&](std::size_t i, const std::wstring& result) {
        if (!result.empty())
        {
            if (progress)
                std::fputc('\n', stderr);
            std::fprintf(stderr, "htmltoip: %s\n", ToUtf8(result).c_str());
            // Only a message containing "Error" sets exit status 1; any other message counts as a
            // warning and leaves the status as it is.
            if (result.find(L"Error") != std::wstring::npos)
                status = 1;
        }
        if (progress)
            ShowProgress(i + 1, inputs.size());
    };
    // A single job skips RunInOrder and handles each file with one Convert call.
    if (jobs == 1)
    {
        // Convert opens the document on the second core while it reads each file.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            report(i, converter.Convert(FromUtf8(inputs[i]), ipPath));
        return status;
    }
    // Prepare runs on RunInOrder's worker threads, Append on this thread for 0, 1, ... in turn; an
    // exception from either propagates out of RunInOrder after its workers are joined.
    htmltoip_tool::RunInOrder(
        inputs.size(), jobs, [&](std::size_t i) { return converter.Prepare(FromUtf8(inputs[i])); },
        [&](std::size_t i, HtmlToIp::PreparedSection prepared) {
            // Append's result string is reported exactly like Convert's in the single-job loop.
            report(i, converter.Append(std::move(prepared), ipPath));
        });
    return status;
}
