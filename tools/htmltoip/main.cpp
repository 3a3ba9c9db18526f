// htmltoip: converts HTML files into one IP document, one section per file.
//
//   htmltoip [--css PATH] [--units FILE] -o OUT.ip IN.html...
//
// Exit status: 0 success (warnings go to stderr), 1 any conversion error,
// 2 wrong usage.
#include <HtmlToIp/HtmlToIpConverter.h>
#include <HtmlToIp/Version.h>

#include "UnitsFile.h"

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    const char* const kUsage =
        "usage: htmltoip [--css PATH] [--units FILE] -o OUT.ip IN.html...\n"
        "Converts each HTML file into one new section of the IP document OUT.ip\n"
        "(created when missing, appended to otherwise).\n"
        "  --css PATH     a style sheet, or a directory holding Styles/DocumentStyles.css\n"
        "  --units FILE   unit mappings: one 'KEY UNIT FACTOR DECIMALS' per line (see UnitsFile.h)\n"
        "  -o, --output   the IP document to write\n"
        "  --version      print the version\n"
        "Exit status: 0 success (warnings on stderr), 1 a conversion failed, 2 wrong usage.\n";

    int Usage(const char* problem)
    {
        std::fprintf(stderr, "htmltoip: %s\n%s", problem, kUsage);
        return 2;
    }

    void ShowProgress(std::size_t done, std::size_t total)
    {
        constexpr int kWidth = 40;
        const int filled = static_cast<int>(kWidth * done / total);
        std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "########################################",
                     kWidth - filled, "", done, total);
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
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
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

    const bool progress = inputs.size() > 1 && ::isatty(STDERR_FILENO);
    int status = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const std::wstring result = converter.Convert(FromUtf8(inputs[i]), FromUtf8(output));
        if (!result.empty())
        {
            if (progress)
                std::fputc('\n', stderr);
            std::fprintf(stderr, "htmltoip: %s\n", ToUtf8(result).c_str());
            if (result.find(L"Error") != std::wstring::npos)
                status = 1;
        }
        if (progress)
            ShowProgress(i + 1, inputs.size());
    }
    return status;
}
