// Appends, resets and damage in any order, as the bytes say, with at most
// one damaging step between two writes: after each write the document holds
// exactly the sections written since the last reset, in order (every intact
// section survives any single damaged frame or file), and no warning
// contains "Error". Half the appends first try the open that may not write:
// it either opens or leaves every file as it was.
#include "FuzzFiles.h"

#include "converter/IpDocumentReader.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace HtmlToIp::detail;
namespace fs = std::filesystem;

namespace
{
    void Check(bool condition)
    {
        if (!condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_files::Clear();
    const fs::path ip = fuzz_files::Directory() / "doc.ip";
    const fs::path files[] = {ip, BinaryStatePath(ip), HeaderStatePath(ip)};
    std::vector<std::wstring> model;
    bool damaged = false;
    int serial = 0;
    for (std::size_t i = 0; i + 3 < size && serial < 64; i += 4)
    {
        const std::uint8_t op = data[i] % 6;
        const fs::path& target = files[data[i + 1] % 3];
        const std::uint16_t where = static_cast<std::uint16_t>(data[i + 2] | (data[i + 3] << 8));
        if (op <= 1)
        {
            StoreWarnings warnings;
            std::unique_ptr<IpDocumentStore> store;
            if (op == 1)
            {
                const auto before = fuzz_files::Snapshot();
                auto sound = IpDocumentStore::OpenIfSound(platform::SystemFileSystem(), ip);
                Check(static_cast<bool>(sound));
                store = std::move(*sound);
                Check(fuzz_files::Snapshot() == before); // whether it opened or gave way
            }
            if (!store)
            {
                auto opened = IpDocumentStore::Open(platform::SystemFileSystem(), ip, warnings, std::chrono::milliseconds(0));
                Check(static_cast<bool>(opened));
                store = std::move(*opened);
            }
            Section section;
            ParagraphRecord paragraph;
            paragraph.paragraph.text = L"section " + std::to_wstring(serial++) + std::wstring(where % 300, L'x');
            section.records.push_back(paragraph);
            Check(static_cast<bool>(store->AppendSection(section, L"in.html", warnings)));
            for (const auto& w : warnings)
                Check(w.find(L"Error") == std::wstring::npos);
            model.push_back(paragraph.paragraph.text);
            store.reset();
            damaged = false;
            const auto document = ReadIpDocument(ip);
            Check(static_cast<bool>(document) && document->sections.size() == model.size());
            for (std::size_t s = 0; s < model.size(); ++s)
                Check(std::get<ParagraphRecord>(document->sections[s].records.at(0)).paragraph.text == model[s]);
        }
        else if (op == 2)
        {
            StoreWarnings warnings;
            auto store = IpDocumentStore::Open(platform::SystemFileSystem(), ip, warnings, std::chrono::milliseconds(0));
            Check(static_cast<bool>(store) && static_cast<bool>((*store)->ResetToEmpty()));
            model.clear();
            damaged = false;
        }
        else if (!damaged && fs::exists(target))
        {
            damaged = true;
            std::string bytes = fuzz_files::Read(target);
            if (op == 3 && !bytes.empty())
                bytes[where % bytes.size()] ^= static_cast<char>(1 + data[i + 1] / 3);
            else if (op == 4)
                bytes.resize(where % (bytes.size() + 1));
            if (op == 5)
                fs::remove(target);
            else
                fuzz_files::Write(target, bytes);
        }
    }
    return 0;
}
