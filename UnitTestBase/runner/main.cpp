// ut-runner: loads a test module and runs its suite.
#include "Session.h"

int main(int argc, char** argv)
{
    return utb::RunMain(argc, argv);
}
