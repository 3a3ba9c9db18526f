#include "html/HtmlStream.h"

#include "html/ModestParser.h"
#include "html/ModestStreaming.h"
#include "html/ModestTreeConverter.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        // The reader's side: copies each piece into a DOM of <html> and
        // <body> and hands it to the reader.
        class PieceReader
        {
        public:
            explicit PieceReader(HtmlBodyReader& reader) : reader_(reader) {}

            // Reads the parser's tree, which stands still meanwhile. With
            // freeCopied, gives each settled node back to the parser right
            // after its copy, while its memory is still in the cache: freed
            // later, a piece's nodes cost a cache miss each a second time.
            Result<void> Copy(myhtml_tree_t* tree, const std::vector<SettledNode>& piece, bool freeCopied)
            {
                if (Result<void> shells = UpdateShells(tree); !shells)
                    return shells;
                for (const SettledNode& settled : piece)
                {
                    const pugi::xml_node target = CopyOf(settled.parent);
                    if (settled.open)
                    {
                        Result<pugi::xml_node> created = copier_.AppendElement(settled.node, target);
                        if (!created)
                            return std::move(created).error();
                        opened_.emplace_back(settled.node, *created);
                        continue;
                    }
                    const auto opened = std::find_if(opened_.begin(), opened_.end(),
                                                     [&](const auto& shell) { return shell.first == settled.node; });
                    Result<void> copied = opened == opened_.end() ? copier_.AppendSubtree(settled.node, target)
                                                                  : CopyRest(opened - opened_.begin());
                    if (!copied)
                        return copied;
                    if (freeCopied)
                        DeleteSettledSubtree(settled.node);
                }
                return Success();
            }

            // Hands what was copied to the reader; not the last piece.
            Result<void> Read()
            {
                if (mustReadWhole_)
                    return Success();
                handedOver_ = true;
                open_.assign({body_});
                for (const auto& [node, copy] : opened_)
                    open_.push_back(copy);
                return reader_.Read(body_, open_, false);
            }

            // The rest of a parsed document; the parser is done with it.
            Result<void> Finish(const ModestDocument& parsed)
            {
                myhtml_tree_t* tree = parsed.tree();
                if (tree->node_body == nullptr || !myhtml_node_parent(tree->node_body))
                {
                    // No body (a frameset): the document whole, as ParseHtmlUtf8 gives it.
                    doc_.reset();
                    if (Result<void> copied = copier_.AppendChildren(parsed.root(), doc_); !copied)
                        return copied;
                    const pugi::xml_node root = doc_.document_element();
                    if (!root)
                        return Success();
                    if (Result<void> read = reader_.Read(root, {}, true); !read)
                        return read;
                    return reader_.End(root);
                }
                std::vector<SettledNode> rest;
                for (myhtml_tree_node_t* child = myhtml_node_child(tree->node_body); child != nullptr;
                     child = myhtml_node_next(child))
                    rest.push_back({child, tree->node_body, false});
                if (Result<void> copied = Copy(tree, rest, false); !copied || mustReadWhole_)
                    return copied;
                if (Result<void> read = reader_.Read(body_, {}, true); !read)
                    return read;
                return reader_.End(body_);
            }

            // <html> or <body> gained attributes after pieces were walked
            // with the old ones: the document must be read again, whole.
            bool MustReadWhole() const { return mustReadWhole_; }

        private:
            // The copy of body or of an element handed over open.
            pugi::xml_node CopyOf(myhtml_tree_node_t* parent) const
            {
                for (const auto& [node, copy] : opened_)
                    if (node == parent)
                        return copy;
                return body_;
            }

            // An element handed over open has ended: the children it has left
            // join its copy, and so do those of the open elements inside it.
            // Each of those is the first of what its parent has left: an
            // element is handed over open only after all before it, and the
            // builder inserts before an open element only when it is a
            // table, which never is.
            Result<void> CopyRest(std::size_t first)
            {
                for (std::size_t i = first; i < opened_.size(); ++i)
                {
                    myhtml_tree_node_t* inner = i + 1 < opened_.size() ? opened_[i + 1].first : nullptr;
                    for (myhtml_tree_node_t* child = myhtml_node_child(opened_[i].first); child != nullptr;
                         child = myhtml_node_next(child))
                        if (child != inner)
                            if (Result<void> copied = copier_.AppendSubtree(child, opened_[i].second); !copied)
                                return copied;
                }
                opened_.resize(first);
                return Success();
            }

            // <html> and <body> as the parser holds them: a later <html> or
            // <body> tag may add attributes.
            Result<void> UpdateShells(myhtml_tree_t* tree)
            {
                if (!body_)
                {
                    html_ = doc_.append_child(L"html");
                    body_ = html_.append_child(L"body");
                    if (!html_ || !body_)
                        return Error::OutOfMemory();
                }
                if (tree->node_html != nullptr)
                    if (Result<void> copied = copier_.CopyAttributes(tree->node_html, html_); !copied)
                        return copied;
                if (Result<void> copied = copier_.CopyAttributes(tree->node_body, body_); !copied)
                    return copied;
                std::wstring shells;
                for (const pugi::xml_node& shell : {html_, body_})
                    for (const pugi::xml_attribute& attribute : shell.attributes())
                    {
                        shells += attribute.name();
                        shells += L'\0';
                        shells += attribute.value();
                        shells += L'\0';
                    }
                if (handedOver_ && shells != shells_)
                    mustReadWhole_ = true;
                shells_ = std::move(shells);
                return Success();
            }

            HtmlBodyReader& reader_;
            ModestTreeCopier copier_;
            pugi::xml_document doc_;
            pugi::xml_node html_, body_;
            // The elements handed over open, each inside the one before, and their copies.
            std::vector<std::pair<myhtml_tree_node_t*, pugi::xml_node>> opened_;
            std::vector<pugi::xml_node> open_; // as the reader gets them
            std::wstring shells_;              // the attributes of <html> and <body> when last copied
            bool handedOver_ = false;
            bool mustReadWhole_ = false;
        };

        // A parse on the caller's thread, the pieces read between chunks.
        class InlineStream
        {
        public:
            explicit InlineStream(HtmlBodyReader& reader) : reader_(reader) {}

            static bool BetweenChunks(myhtml_tree_t* tree, void* context) noexcept
            {
                auto& stream = *static_cast<InlineStream*>(context);
                try
                {
                    stream.piece_.clear();
                    stream.finder_.Find(tree, stream.piece_);
                    if (!stream.piece_.empty())
                    {
                        Result<void> read = stream.reader_.Copy(tree, stream.piece_, true);
                        if (read)
                            read = stream.reader_.Read();
                        if (!read)
                            stream.failure_ = std::move(read).error();
                    }
                }
                catch (const std::bad_alloc&)
                {
                    stream.failure_ = Error::OutOfMemory();
                }
                return !stream.failure_ && !stream.reader_.MustReadWhole();
            }

            PieceReader& Reader() { return reader_; }
            std::optional<Error> TakeFailure() { return std::move(failure_); }

        private:
            SettledTreeFinder finder_;
            std::vector<SettledNode> piece_; // reused
            PieceReader reader_;
            std::optional<Error> failure_;
        };

        // The parse of one document in chunks, the pieces read between them.
        Result<void> StreamInPieces(std::string_view utf8, const ModestParseOptions& options, HtmlBodyReader& reader,
                                    HtmlParseReport* report, bool& mustReadWhole)
        {
            InlineStream stream(reader);
            const ModestDocument parsed = ModestDocument::Parse(utf8, options, {&InlineStream::BetweenChunks, &stream});
            if (std::optional<Error> failure = stream.TakeFailure())
                return std::move(*failure);
            if ((mustReadWhole = stream.Reader().MustReadWhole()))
                return Success();
            if (!parsed.ok())
                return Error::OutOfMemory(); // the parser fails only when its allocations do
            if (report != nullptr)
                report->flattenedElements = parsed.droppedStartTags();
            Result<void> finished = stream.Reader().Finish(parsed);
            mustReadWhole = finished && stream.Reader().MustReadWhole();
            return finished;
        }
    }

    Result<void> StreamHtmlUtf8(std::string_view utf8, HtmlBodyReader& reader, HtmlParseReport* report,
                                std::size_t chunkBytes)
    {
        ModestParseOptions options;
        options.maxDepth = kMaxHtmlTreeDepth;
        options.chunkBytes =
            chunkBytes != 0 ? chunkBytes : std::max(kHtmlStreamChunkBytes, utf8.size() / kMaxHtmlStreamChunks);
        bool mustReadWhole = false;
        if (Result<void> streamed = StreamInPieces(utf8, options, reader, report, mustReadWhole);
            !streamed || !mustReadWhole)
            return streamed;
        // A later <html> or <body> tag added attributes (which apply to the
        // whole document) after pieces had been walked without them: the
        // document is read again in one piece.
        reader.Restart();
        PieceReader whole(reader);
        options.chunkBytes = 0;
        const ModestDocument parsed = ModestDocument::Parse(utf8, options);
        if (!parsed.ok())
            return Error::OutOfMemory();
        if (report != nullptr)
            report->flattenedElements = parsed.droppedStartTags();
        return whole.Finish(parsed);
    }
}
