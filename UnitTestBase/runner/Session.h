#pragma once
// The runner program: command line in, results out.
namespace utb
{
    int RunMain(int argc, char** argv);
}
