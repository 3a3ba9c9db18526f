#pragma once
// The reviewed form of a converted document: ipdump's JSON with the random
// document GUID masked and every picture shown by PictureDigest instead of
// its byte count, laid out one content record a line so that a diff reads
// record by record. The text that Convert returned comes first.

#include <filesystem>
#include <string>

namespace Golden
{
    // Throws std::runtime_error when ipdump fails or its output is not the
    // document that the reader sees. With a picturesDirectory, each picture's
    // bytes are also saved there as <stem>-<n> for a reviewer to look at.
    std::string DumpDocument(const std::filesystem::path& ipFile, const std::wstring& convertResult,
                             const std::filesystem::path& picturesDirectory = {});
}
