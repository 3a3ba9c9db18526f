#pragma once
// HTML5 tree construction with modest's MyHTML parser: single-threaded, UTF-8
// in, optionally with the depth of the tree capped.

#include <myhtml/myhtml.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace HtmlToIp::detail
{
    struct ModestParseOptions
    {
        bool fragment = false; // parse as the content of <body>
        // At most this many open elements (<html> is the first); 0: no cap.
        // A start tag met at the cap is dropped with its end tag; its text
        // and void elements (pictures, line breaks) stay, in the element at
        // the cap. Raw-text elements (script, style, textarea, title...) are
        // never dropped, since the tokenizer reads their content by their tag.
        std::size_t maxDepth = 0;
        // A document is given to the parser in chunks of about this many
        // bytes (each ends before a tag), with betweenChunks called after
        // every chunk but the last; 0: in one piece. Fragments are parsed in one piece.
        std::size_t chunkBytes = 0;
    };

    // Called between chunks with the tree as it stands: every token of the
    // input so far is in it. Must not throw; returning false stops the
    // parse, which then fails.
    struct ModestChunkHook
    {
        bool (*call)(myhtml_tree_t* tree, void* context) noexcept = nullptr;
        void* context = nullptr;
    };

    // One parsed document. Holds the parser and its tree; the nodes live as long as it does.
    class ModestDocument
    {
    public:
        // Never throws. ok() is false when the parser could not be set up or
        // failed (out of memory).
        static ModestDocument Parse(std::string_view utf8, const ModestParseOptions& options = {},
                                    ModestChunkHook betweenChunks = {}) noexcept;

        bool ok() const noexcept { return root_ != nullptr; }
        // The document node; for a fragment, the <html> element whose
        // children are the fragment's nodes.
        myhtml_tree_node_t* root() const noexcept { return root_; }
        myhtml_tree_t* tree() const noexcept { return tree_.get(); }
        // Start tags dropped because the tree had reached its depth cap.
        std::size_t droppedStartTags() const noexcept { return dropped_; }

    private:
        struct ParserDeleter { void operator()(myhtml_t* parser) const noexcept; };
        struct TreeDeleter { void operator()(myhtml_tree_t* tree) const noexcept; };

        std::unique_ptr<myhtml_t, ParserDeleter> parser_;
        std::unique_ptr<myhtml_tree_t, TreeDeleter> tree_; // declared after parser_: destroyed first
        myhtml_tree_node_t* root_ = nullptr;
        std::size_t dropped_ = 0;
    };

    // The text of a text or comment node (empty for others).
    std::string_view NodeText(myhtml_tree_node_t* node) noexcept;

    // A doctype node's name and identifiers.
    struct DoctypeFields
    {
        std::string_view name;
        std::string_view publicId;
        std::string_view systemId;
        bool hasPublicId = false;
        bool hasSystemId = false;
    };
    DoctypeFields ReadDoctype(myhtml_tree_node_t* node) noexcept;

    // A comment node that stands for a token the parse dropped: a start or
    // end tag at the depth cap, or a tag the input ended inside of. It holds
    // nothing and belongs to no document content.
    bool IsDroppedTagPlaceholder(myhtml_tree_node_t* node) noexcept;

    // Gives a token and its attribute records back to the tree's pools; their
    // strings stay until the tree goes.
    void ReleaseToken(myhtml_tree_t* tree, myhtml_token_node_t* token) noexcept;
}
