// A second writer process for the crash-safety tests:
//   store_writer <document> <tag> <count>
// appends the sections "<tag>0", "<tag>1", ... (forever when count < 0) and
// exits with 0, or with 2 as soon as an append fails.
#include "StoreTestSupport.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 3;
    const std::filesystem::path ip = argv[1];
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    for (int i = 0; count < 0 || i < count; ++i)
        if (!store_test::Append(ip, HtmlToIp::detail::FromUtf8(tag + std::to_string(i))))
            return 2;
    return 0;
}
