#pragma once
// Reading a document's body piece by piece while it is parsed: what the
// parser is done with is copied into a DOM and handed to a reader, which walks
// it and frees it, so that a long document never stands whole in memory.

#include "common/Result.h"
#include "html/HtmlReader.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace HtmlToIp::detail
{
    // Takes a document's body piece by piece while the document is parsed.
    class HtmlBodyReader
    {
    public:
        virtual ~HtmlBodyReader() = default;
        // body is the <body> of a DOM holding <html> and <body> with their
        // attributes as they stand so far (for a document without a body,
        // its document element). Its subtree holds, in document order, what
        // the parser is done with and the elements still open: those in
        // open, each a child of the one before (body, the first, until the
        // last piece), whose later children come in later calls. Every other
        // node is final. The reader removes the nodes it is done with, never
        // an open one; those it keeps are there on the next call. On the
        // last piece (End comes next) nothing is open, and it need remove
        // nothing: the whole DOM is freed at once, far quicker than node by
        // node. An Error stops the parse, which then fails with it.
        virtual Result<void> Read(pugi::xml_node body, const std::vector<pugi::xml_node>& open, bool last) = 0;
        // Called once after the last Read, with what the reader kept still
        // there, and the attributes as the whole document gave them.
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
    // ParseHtmlUtf8, handing it to reader in pieces: whatever the parser is
    // done with, down to the children of open blocks, which the parser then
    // frees, so a long document never stands whole in memory. The last call
    // hands over the rest. Should a later <html> or <body> tag give them
    // attributes after pieces were handed over, the reader is restarted and
    // gets the document again in one piece, so that what it reads is always
    // what the whole tree holds. Errors as for ParseHtmlUtf8, or the
    // reader's. Throws only std::bad_alloc.
    // chunkBytes 0 chooses by the input's size (kHtmlStreamChunkBytes,
    // kMaxHtmlStreamChunks); tests choose small ones.
    Result<void> StreamHtmlUtf8(std::string_view utf8, HtmlBodyReader& reader, HtmlParseReport* report = nullptr,
                                std::size_t chunkBytes = 0);
}
