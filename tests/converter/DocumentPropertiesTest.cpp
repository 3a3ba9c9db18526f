// Properties over generated cases: documents never mix, a single damaged
// frame never costs an intact section, power losses never cost a change that
// returned, and results never confuse success, warning and failure.
#include <HtmlToIp/HtmlToIpConverter.h>

#include "FaultInjectingFileSystem.h"
#include "StoreTestSupport.h"
#include "TempDirectory.h"

#include "common/Unicode.h"
#include "platform/PathText.h"

#include <algorithm>

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

using namespace store_test;
namespace fs = std::filesystem;

namespace
{
    bool IsError(const std::wstring& text) { return text.find(L"Error") != std::wstring::npos; }

    // The section texts of ip, or none when it is missing or unreadable.
    std::vector<std::wstring> TextsOf(const fs::path& ip)
    {
        std::vector<std::wstring> texts;
        auto document = ReadIpDocument(ip);
        if (!document)
            return texts;
        for (const Section& section : document->sections)
            texts.push_back(section.records.empty() ? L"" : std::get<ParagraphRecord>(section.records[0]).paragraph.text);
        return texts;
    }

    // Frame boundaries of a framed file, from its first frame.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> FramesOf(const fs::path& path)
    {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> frames;
        auto file = platform::SystemFileSystem().Open(path, platform::OpenMode::ReadOnly);
        if (!file)
            return frames;
        const std::uint64_t size = *(*file)->Size();
        for (std::uint64_t at = kFileHeaderSize;;)
        {
            const auto frame = ReadFrameAt(**file, at, size);
            if (!frame || !*frame)
                break;
            frames.emplace_back((*frame)->offset, (*frame)->end);
            at = (*frame)->end;
        }
        return frames;
    }
}

// Documents whose names share state-file names (a.ip, a.other, a.x), and
// others, written, emptied and deleted in any order: a document only ever
// holds its own sections.
RC_GTEST_PROP(DocumentProperties, NoSectionOfOneDocumentEverAppearsInAnother, ())
{
    TempDirectory dir;
    const std::vector<std::string> names{"a.ip", "a.other", "a.x", "b.ip", "b"};
    const auto steps = *rc::gen::container<std::vector<std::pair<int, int>>>(
        static_cast<std::size_t>(*rc::gen::inRange(1, 20)), rc::gen::pair(rc::gen::inRange(0, 4), rc::gen::inRange(0, static_cast<int>(names.size()))));
    HtmlToIp::HtmlToIpConverter converter(L"");
    int serial = 0;
    for (const auto& [action, which] : steps)
    {
        const fs::path ip = dir / names[which];
        switch (action)
        {
        case 0:
        case 1: Append(ip, FromUtf8(names[which] + "#" + std::to_string(serial++))); break;
        case 2: (void)converter.WriteEmptyIPs(ip.wstring()); break;
        case 3: fs::remove(ip); break;
        }
        for (const auto& name : names)
            for (const auto& text : TextsOf(dir / name))
                RC_ASSERT(ToUtf8(text).rfind(name + "#", 0) == 0);
    }
}

// Any single damaged frame, in the document or in the binary state file, at
// any byte: the next append keeps every section, in order.
RC_GTEST_PROP(DocumentProperties, EveryIntactSectionSurvivesAnySingleDamagedFrame, ())
{
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    const int count = *rc::gen::inRange(1, 25);
    std::vector<std::wstring> expected;
    for (int i = 0; i < count; ++i)
    {
        expected.push_back(L"section " + std::to_wstring(i) + L" " +
                           std::wstring(static_cast<std::size_t>(*rc::gen::inRange(0, 200)), L'x'));
        RC_ASSERT(Append(ip, expected.back()));
    }
    const bool inLog = *rc::gen::arbitrary<bool>();
    const fs::path target = inLog ? BinaryStatePath(ip) : ip;
    const auto frames = FramesOf(target);
    RC_PRE(!frames.empty());
    const auto [begin, end] = frames[*rc::gen::inRange<std::size_t>(0, frames.size())];
    const std::uint64_t at = *rc::gen::inRange<std::uint64_t>(begin, end);
    const auto flip = *rc::gen::inRange(1, 256);
    std::string bytes = ReadAll(target);
    bytes[at] = static_cast<char>(bytes[at] ^ flip);
    WriteAll(target, bytes);

    std::vector<std::wstring> warnings;
    RC_ASSERT(Append(ip, L"after", &warnings));
    expected.push_back(L"after");
    RC_ASSERT(TextsOf(ip) == expected);
    for (const auto& w : warnings)
        RC_ASSERT(!IsError(w));
    // And the state agrees with the document again.
    StoreWarnings again;
    RC_ASSERT(static_cast<bool>(OpenStore(ip, again)));
    RC_ASSERT(again.empty());
}

// Hostile names and damaged or foreign files around a conversion: a
// conversion that appended its section returns "" or a warning without
// "Error"; one that did not returns a text with "Error".
RC_GTEST_PROP(DocumentProperties, SuccessWarningAndFailureAreNeverConfused, ())
{
    const auto hostileName = [] {
        const auto parts = *rc::gen::container<std::vector<std::string>>(
            static_cast<std::size_t>(*rc::gen::inRange(1, 12)),
            rc::gen::element<std::string>("Error", "error", "E", "rror", "%", "%45", ".", " ", "\n", "ip", "+BH",
                                          "\xC4\x8D", "\xF0\x9F\x98\x80", "Warning:", "-", "x"));
        std::string name;
        for (const auto& p : parts)
            name += p;
        return name == "." || name == ".." ? std::string("Error") : name;
    };
    TempDirectory dir;
    const fs::path folder = dir / ("d" + hostileName());
    fs::create_directories(folder);
    const std::string extension = *rc::gen::element<std::string>(".ip", "", ".Error", ".+BH", ".%45");
    const fs::path ip = folder / (hostileName() + extension);
    const fs::path html = folder / "in.html";
    WriteAll(html, "<p>text</p>");
    HtmlToIp::HtmlToIpConverter converter(L"");
    const bool prepared = IsError(converter.Convert(platform::WideFromPath(html), platform::WideFromPath(ip))) == false;

    switch (*rc::gen::inRange(0, 8))
    {
    case 0: break;
    case 1: fs::remove(HeaderStatePath(ip)); break;
    case 2: WriteAll(HeaderStatePath(ip), "Garbage\nMore garbage\n"); break;
    case 3: fs::remove(BinaryStatePath(ip)); break;
    case 4: WriteAll(ip, "a user's file"); break;
    case 5:
        if (prepared && fs::file_size(ip) > kFileHeaderSize + 20)
        {
            std::string bytes = ReadAll(ip);
            bytes[kFileHeaderSize + 20] ^= 0x40;
            WriteAll(ip, bytes);
        }
        break;
    case 6: fs::remove(ip); break;
    case 7: // a directory where the document should be
        fs::remove(ip);
        fs::create_directories(ip);
        break;
    }

    WriteAll(html, "<p>final</p>");
    const std::wstring result = converter.Convert(platform::WideFromPath(html), platform::WideFromPath(ip));
    const auto texts = fs::is_regular_file(ip) ? TextsOf(ip) : std::vector<std::wstring>{};
    const bool appended = std::count(texts.begin(), texts.end(), L"final") == 1 && texts.back() == L"final";
    RC_TAG(appended ? (result.empty() ? "success" : "warning") : "failure");
    if (appended)
    {
        RC_ASSERT(!IsError(result));
        RC_ASSERT(result.empty() || result.rfind(L"Warning:", 0) == 0);
    }
    else
    {
        RC_ASSERT(IsError(result));
    }
}

// Appends and resets in any order, with power losses between them or in the
// middle of one (at any step), each taking back what was not flushed in one
// of the ways a disk may (lost renames, lost or partly kept writes, later
// writes kept while earlier ones are lost, zeros where data was lost): the
// next writer always finds what every operation that returned left, plus all
// or nothing of the one that was interrupted.
RC_GTEST_PROP(DocumentProperties, APowerLossNeverCostsAChangeThatReturned, ())
{
    using fault_injection::FaultAction;
    using fault_injection::FaultInjectingFileSystem;
    using fault_injection::Loss;
    using fault_injection::SimulatedCrash;
    TempDirectory dir;
    const fs::path ip = dir / "doc.ip";
    FaultInjectingFileSystem files;
    files.WatchForPowerLoss(dir.path());
    std::vector<std::wstring> expected;
    int serial = 0;
    const int operations = *rc::gen::inRange(1, 14);
    for (int i = 0; i < operations; ++i)
    {
        const bool reset = *rc::gen::inRange(0, 6) == 0;
        const auto crashAt = *rc::gen::maybe(rc::gen::inRange(0, 16));
        const bool powerLoss = crashAt || *rc::gen::inRange(0, 3) == 0;
        // Some sections large, so that the document outgrows what an open
        // checks anyway.
        const std::wstring text = L"s" + std::to_wstring(serial++) +
                                  std::wstring(static_cast<std::size_t>(*rc::gen::element(0, 0, 30000)), L'x');
        std::vector<std::wstring> after = expected;
        if (reset)
            after.clear();
        else
            after.push_back(text);

        files.FailAt(crashAt ? files.StepsSeen() + *crashAt : -1, FaultAction::Crash);
        bool crashed = false;
        try
        {
            StoreWarnings warnings;
            auto store = IpDocumentStore::Open(files, ip, warnings);
            RC_ASSERT(static_cast<bool>(store));
            Section section = TextSection(text);
            RC_ASSERT(static_cast<bool>(reset ? (*store)->ResetToEmpty()
                                              : (*store)->AppendSection(section, L"test.html", warnings)));
        }
        catch (const SimulatedCrash&)
        {
            crashed = true;
        }
        files.FailAt(-1, FaultAction::Crash);
        if (!crashed)
            expected = after;
        if (!powerLoss)
        {
            RC_ASSERT(TextsOf(ip) == expected);
            continue;
        }
        Loss loss;
        loss.keepNames = *rc::gen::arbitrary<bool>();
        loss.keptChangesPerFile = *rc::gen::inRange<std::size_t>(0, 4);
        loss.lastChangesKept = *rc::gen::arbitrary<bool>();
        loss.zerosWhereLost = *rc::gen::arbitrary<bool>();
        files.PowerLoss(loss);

        const std::wstring probe = L"probe" + std::to_wstring(serial++);
        RC_ASSERT(Append(ip, probe, nullptr, files));
        std::vector<std::wstring> texts = TextsOf(ip);
        RC_ASSERT(!texts.empty());
        RC_ASSERT(texts.back() == probe);
        texts.pop_back();
        if (!(texts == expected || (crashed && texts == after)))
        {
            const auto joined = [](const std::vector<std::wstring>& list) {
                std::string out;
                for (const auto& t : list)
                    out += " " + ToUtf8(t);
                return out;
            };
            RC_FAIL("after operation " + std::to_string(i) + (crashed ? " (interrupted)" : " (returned)") +
                    ": found" + joined(texts) + ", expected" + joined(expected) +
                    (crashed ? " or" + joined(after) : std::string()));
        }
        texts.push_back(probe);
        expected = texts;
    }
}
