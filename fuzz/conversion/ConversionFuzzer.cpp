// Any bytes as an HTML file: the conversion gives a whole section or an error
// text, never a crash, a hang or an exception, and no picture file outside
// the page's folder ever reaches the document. The page's folder holds a
// picture and a link leading out of it; the folder above holds a picture
// that must stay private (a page reaches it by "../secret.png", its absolute
// path, a file: URL or the link).
#include <HtmlToIp/HtmlToIpConverter.h>

#include "converter/IpDocumentReader.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    const std::string kSecret = std::string("\x89PNG\r\n\x1a\n", 8) + "secret picture";
    const std::string kInside = std::string("\x89PNG\r\n\x1a\n", 8) + "inside picture";

    void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    struct Folders
    {
        fs::path root = fs::temp_directory_path() / ("conversion_fuzzer_" + std::to_string(::getpid()));
        fs::path page = root / "page";
        Folders()
        {
            fs::remove_all(root);
            fs::create_directories(page);
            Write(root / "secret.png", kSecret);
            Write(page / "inside.png", kInside);
            fs::create_symlink(root / "secret.png", page / "link.png");
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HtmlToIp;
    static const Folders folders;
    static HtmlToIpConverter converter(L"");
    const fs::path html = folders.page / "page.html";
    const fs::path ip = folders.root / "out.ip";
    for (const char* extension : {".ip", ".+BA_P", ".+BH"})
        fs::remove(fs::path(ip).replace_extension(extension));
    Write(html, std::string(reinterpret_cast<const char*>(data), size));

    const std::wstring result = converter.Convert(html.wstring(), ip.wstring());
    if (result.find(L"Error") != std::wstring::npos)
        return 0; // out of memory is the one failure a file on disk can meet here
    auto document = detail::ReadIpDocument(ip);
    if (!document || document->sections.size() != 1)
        std::abort(); // success must mean one whole section
    for (const auto& record : document->sections[0].records)
        if (const auto* picture = std::get_if<IpPicture>(&record))
            if (std::string(picture->source.begin(), picture->source.end()) == kSecret)
                std::abort(); // a file outside the page's folder leaked in
    return 0;
}
