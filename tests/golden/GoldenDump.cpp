/*
 * Builds the reviewed text of a converted document from two separate readings of the .ip file: the
 * JSON that ipdump prints and the pictures that IpDocument loads. DumpDocument runs ipdump first
 * and then collects one description per picture record, in section and record order. It then walks
 * ipdump's sections and replaces each picture record's "bytes" field with the next description in
 * turn. If the two readings disagree on the number of pictures, in either direction, it throws.
 * Top-level fields keep ipdump's order, with "sections" moved to the end and written one content
 * record a line.
 */
#include "GoldenDump.h"

#include "PictureDigest.h"

#include "common/Unicode.h"
#include "platform/PathText.h"

#include <HtmlToIp/IpDocument.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Golden
{
    namespace
    {
        using Json = nlohmann::ordered_json;
        using namespace HtmlToIp;

        // Runs the tool named by GOLDEN_IPDUMP with --json through the shell and returns
        // everything it wrote to standard output; both paths are wrapped in single quotes so a
        // path with spaces reaches the tool as one argument.
        std::string RunIpdumpJson(const std::filesystem::path& ipFile)
        {
            const std::string command = std::string("'") + GOLDEN_IPDUMP + "' --json '" + ipFile.string() + "'";
            std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
            if (!pipe)
                throw std::runtime_error("cannot run " + command);
            std::string out;
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
                out.append(buffer, n);
            // release() hands the stream to this pclose, so the deleter does not close it a second
            // time; pclose returns the command's wait status, so any nonzero exit of ipdump
            // throws, not only a failure to start.
            if (pclose(pipe.release()) != 0)
                throw std::runtime_error("ipdump failed on " + ipFile.string());
            return out;
        }

        // Reads the file again with the library's own reader and visits sections and then their
        // records; this order is the one DumpDocument relies on to pair each description with
        // ipdump's picture records.
        std::vector<std::string> PictureDescriptions(const std::filesystem::path& ipFile,
                                                     const std::filesystem::path& picturesDirectory)
        {
            IpDocument document;
            if (const IpReadResult read = document.Load(detail::platform::WideFromPath(ipFile)); !read)
                throw std::runtime_error("cannot read " + ipFile.string() + ": " + detail::ToUtf8(read.message));
            std::vector<std::string> pictures;
            for (const IpSection section : document.Sections())
                for (const IpRecord record : section.Records())
                    if (const IpPicture* picture = record.Picture())
                    {
                        // A picture with an empty source still gets an entry ("no bytes"), so the
                        // count still matches ipdump's.
                        pictures.push_back(DescribePicture(picture->source));
                        if (!picturesDirectory.empty() && !picture->source.empty())
                        {
                            // The description is pushed first, so numbering starts at 1: the
                            // second picture of out.ip is saved as out-2.
                            const auto name = ipFile.stem().string() + "-" + std::to_string(pictures.size());
                            std::ofstream(picturesDirectory / name, std::ios::binary)
                                .write(reinterpret_cast<const char*>(picture->source.data()),
                                       static_cast<std::streamsize>(picture->source.size()));
                        }
                    }
            return pictures;
        }

        // The same fields in the same order, "bytes" replaced by "image".
        Json WithImage(const Json& picture, const std::string& image)
        {
            // Copies the fields one by one into a new ordered object, so "image" takes the place
            // of "bytes"; a record without "bytes" gains no image field.
            Json out = Json::object();
            for (const auto& [key, value] : picture.items())
                if (key == "bytes")
                    out["image"] = image;
                else
                    out[key] = value;
            return out;
        }
    }

    std::string DumpDocument(const std::filesystem::path& ipFile, const std::wstring& convertResult,
                             const std::filesystem::path& picturesDirectory)
    {
        // Json is ordered_json, so items() below yields the keys in the order ipdump wrote them.
        Json document = Json::parse(RunIpdumpJson(ipFile));
        const std::vector<std::string> pictures = PictureDescriptions(ipFile, picturesDirectory);
        std::size_t nextPicture = 0;

        std::string out = "{\n";
        out += "  \"convertResult\": " + Json(detail::ToUtf8(convertResult)).dump() + ",\n";
        for (const auto& [key, value] : document.items())
        {
            if (key == "sections")
                continue;
            // A new document gets a random GUID; only its presence is stable.
            const Json shown = key == "documentGuid" && value.is_string() && value.get<std::string>().size() == 36
                                   ? Json("(random)")
                                   : value;
            // Every field here ends with a comma, because "sections" is always written after it.
            out += "  " + Json(key).dump() + ": " + shown.dump() + ",\n";
        }
        out += "  \"sections\": [";
        // at() throws if ipdump printed no sections field; a section without number, name or
        // content throws the same way below.
        const Json& sections = document.at("sections");
        for (std::size_t s = 0; s < sections.size(); ++s)
        {
            const Json& section = sections[s];
            out += s ? ",\n" : "\n";
            out += "    {\"number\": " + section.at("number").dump() + ", \"name\": " + section.at("name").dump() +
                   ", \"content\": [";
            const Json& content = section.at("content");
            for (std::size_t r = 0; r < content.size(); ++r)
            {
                Json record = content[r];
                // value() with a default treats a record without a type as not a picture.
                if (record.value("type", "") == "picture")
                {
                    if (nextPicture >= pictures.size())
                        throw std::runtime_error("ipdump shows more pictures than the reader");
                    record = WithImage(record, pictures[nextPicture++]);
                }
                out += r ? ",\n      " : "\n      ";
                out += record.dump();
            }
            // An empty list closes on the same line, as in "content": []}.
            out += content.empty() ? "]}" : "\n    ]}";
        }
        out += sections.empty() ? "]\n}\n" : "\n  ]\n}\n";
        if (nextPicture != pictures.size())
            throw std::runtime_error("ipdump shows fewer pictures than the reader");
        return out;
    }
}
