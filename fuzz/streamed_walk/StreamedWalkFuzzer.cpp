// Any bytes, read as a document: parsed and walked in pieces (the first byte
// picks how small the pieces are), the records must be exactly those of the
// document parsed in one piece, so must the DOM the pieces build, node by
// node, and freeing the parser's settled nodes on the way must never touch
// what it still uses (the sanitizers watch). With its
// bit 64 set, the first byte also has the texts rendered beside the walk on a
// kept thread, as Convert renders them.
#include "common/HelperThread.h"
#include "converter/IpContentRecords.h"
#include "css/ElementPresentation.h"
#include "html/HtmlReader.h"
#include "walker/HtmlDocumentWalker.h"

#include "StreamedWalkSupport.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
    using namespace HtmlToIp::detail;

    std::string Stored(const Result<std::vector<ContentRecord>>& records)
    {
        if (!records)
            return "error";
        Section section;
        section.records = *records;
        return EncodeSection(section);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunkBytes = 1 + data[0] % 64;
    const bool renderBeside = (data[0] & 64) != 0;
    const std::string utf8 = DecodeHtmlToUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)).utf8;
    static const ElementPresenter presenter(nullptr);
    WalkContext context;
    context.presenter = &presenter; // no picture folder: every picture file is refused, both ways alike
    const std::string whole = Stored(WalkHtmlUtf8(utf8, context, nullptr, std::numeric_limits<std::size_t>::max()));
    static HelperThread renderer;
    if (renderBeside)
        context.renderer = &renderer;
    const std::string streamed = Stored(WalkHtmlUtf8(utf8, context, nullptr, chunkBytes));
    if (whole != streamed || whole == "error")
        std::abort();
    if (streamed_walk::StreamedBody(utf8, chunkBytes) != streamed_walk::WholeBody(utf8))
        std::abort();
    return 0;
}
