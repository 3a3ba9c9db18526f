#pragma once
// Reading HTML: bytes in any encoding a document may carry become Unicode, and
// HTML5 tree construction (repairing malformed markup as browsers do) gives a
// wide pugixml DOM. Element names are lower case; text nodes are pcdata.

#include "common/Result.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    // The largest HTML file Convert reads; a larger one is an error
    // (docs/limits.md), since a conversion needs several times the input's
    // size in memory.
    inline constexpr std::uint64_t kMaxHtmlFileBytes = 64ull << 20;

    struct DecodedHtml
    {
        std::string utf8;     // the document as well-formed UTF-8
        std::wstring warning; // why the declared encoding was not used; empty when it was
    };

    // Decodes a document's bytes (docs/html-reading.md): a byte-order mark
    // (UTF-8, UTF-16LE/BE) wins, then a charset declared in a meta element
    // (the browsers' label table; a document in valid UTF-8 that declares a
    // legacy charset is read as UTF-8), else UTF-8. Invalid sequences become
    // U+FFFD. Bytes that are valid UTF-8 already are moved, not copied.
    // Throws only std::bad_alloc.
    DecodedHtml DecodeHtmlToUtf8(std::string bytes);

    // The same as wide text, without the warning.
    std::wstring DecodeHtmlBytes(std::string_view bytes);

    // The deepest the tree of a document may grow, counted in open elements
    // (<html> is the first), as browsers cap theirs. HTML5 tree construction
    // scans the stack of open elements for most start and end tags, so
    // without a cap N nested blocks cost time in O(N^2); with it, time is
    // linear in the input. Elements met below the cap are flattened: their
    // tags are dropped, their text and void elements (pictures, line breaks)
    // stay in the element at the cap.
    inline constexpr std::size_t kMaxHtmlTreeDepth = 512;

    // What tree construction had to change beyond what HTML5 repairs.
    struct HtmlParseReport
    {
        // Start tags dropped because the tree had reached its depth cap
        // (kMaxHtmlTreeDepth); their content is kept, flattened.
        std::size_t flattenedElements = 0;
    };

    // Parses a whole document into doc (cleared first); the document element
    // is <html> with <head> and <body>. Any text gives a tree; an Error
    // (OutOfMemory when memory ran out on the way) leaves doc empty, never
    // half built. report, when given, learns what the depth cap flattened.
    // Throws only std::bad_alloc.
    Result<void> ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc, HtmlParseReport* report = nullptr);

    // The same for a document in well-formed UTF-8 (as DecodeHtmlToUtf8 gives it).
    Result<void> ParseHtmlUtf8(std::string_view utf8, pugi::xml_document& doc, HtmlParseReport* report = nullptr);

    // Takes a document's body piece by piece while the document is parsed.
    class HtmlBodyReader
    {
    public:
        virtual ~HtmlBodyReader() = default;
        // body is the <body> of a DOM holding <html> and <body> with their
        // attributes as they stand so far (for a document without a body,
        // its document element); its children from first on are new, and
        // final: no later markup changes them. The reader removes the
        // children it is done with; those it keeps are there on the next
        // call. On the last piece (End comes next) it need remove nothing:
        // the whole DOM is freed at once, far quicker than node by node.
        // An Error stops the parse, which then fails with it.
        virtual Result<void> Read(pugi::xml_node body, pugi::xml_node first, bool last) = 0;
        // Called once after the last Read, with the children the reader kept
        // still there, and the attributes as the whole document gave them.
        virtual Result<void> End(pugi::xml_node body) = 0;
        // Forget what was read: the document comes again from the start, in
        // one piece (a later <html> or <body> tag changed their attributes).
        virtual void Restart() = 0;
    };

    // How much of a document the parser reads between two handovers to an
    // HtmlBodyReader, at least; what a parse holds at once is about this
    // much markup's tree beside the blocks still open.
    inline constexpr std::size_t kHtmlStreamChunkBytes = 256 * 1024;
    // A long document is read in at most about this many chunks: MyHTML
    // finds a token's text by walking its list of input chunks from the
    // first, so each chunk costs every later token a step.
    inline constexpr std::size_t kMaxHtmlStreamChunks = 32;

    // Parses a document in well-formed UTF-8 into the same tree as
    // ParseHtmlUtf8, handing it to reader in pieces: every child of the body
    // once the parser is done with it, which then frees its own copy, so a
    // long document never stands whole in memory. The last call hands over
    // the rest. Should a later <html> or <body> tag give them attributes
    // after pieces were handed over, the reader is restarted and gets the
    // document again in one piece, so that what it reads is always what the
    // whole tree holds. Errors as for ParseHtmlUtf8, or the reader's. Throws
    // only std::bad_alloc.
    // chunkBytes 0 chooses by the input's size (kHtmlStreamChunkBytes,
    // kMaxHtmlStreamChunks); tests choose small ones.
    Result<void> StreamHtmlUtf8(std::string_view utf8, HtmlBodyReader& reader, HtmlParseReport* report = nullptr,
                                std::size_t chunkBytes = 0);

    // Parses a fragment as the content of <body>; the fragment's nodes are the
    // children of the returned node (the body element inside doc). Errors as
    // for ParseHtmlDocument.
    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc);
}
