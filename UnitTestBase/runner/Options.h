#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace utb
{
    struct Options
    {
        std::string modulePath;
        bool list = false;
        bool help = false;
        bool version = false;
        bool noFramework = false;
        bool isolate = false;
        bool shuffle = false;
        bool verbose = false;
        std::string filter;
        std::string junitPath;
        int repeat = 1;
        unsigned jobs = 1;
        // Per test case under --isolate; 0 means no limit.
        double timeoutSeconds = 0;
        std::optional<unsigned> seed;

        // Set by the runner when it starts itself for one isolated test case.
        std::optional<std::size_t> childIndex;
        std::string childResultFile;
    };

    // Parses the command line; on a usage error returns nothing and sets error.
    std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);

    std::string UsageText(const char* program);
}
