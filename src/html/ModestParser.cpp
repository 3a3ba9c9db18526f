#include "html/ModestParser.h"

#include <mycore/utils/mchar_async.h>
#include <mycore/utils/mcobject_async.h>
#include <myhtml/tree.h>

#include <algorithm>
#include <iterator>
#include <vector>
#include <utility>
#include <cstdint>
#include <cstdlib>

#include <new>
#include <unordered_map>

namespace HtmlToIp::detail
{
    namespace
    {
        // Tags that never open an element of their own (void elements, and
        // html/head/body/frameset met in the body, which only merge their
        // attributes), or whose content the tokenizer reads by their tag.
        bool IsNeverDropped(myhtml_tree_t* tree, myhtml_tag_id_t tag)
        {
            switch (tag)
            {
            case MyHTML_TAG__UNDEF:
            case MyHTML_TAG__TEXT:
            case MyHTML_TAG__COMMENT:
            case MyHTML_TAG__DOCTYPE:
            case MyHTML_TAG__END_OF_FILE:
            case MyHTML_TAG_HTML:
            case MyHTML_TAG_HEAD:
            case MyHTML_TAG_BODY:
            case MyHTML_TAG_FRAMESET:
            case MyHTML_TAG_AREA:
            case MyHTML_TAG_BASE:
            case MyHTML_TAG_BASEFONT:
            case MyHTML_TAG_BGSOUND:
            case MyHTML_TAG_BR:
            case MyHTML_TAG_COL:
            case MyHTML_TAG_EMBED:
            case MyHTML_TAG_FRAME:
            case MyHTML_TAG_HR:
            case MyHTML_TAG_IMAGE:
            case MyHTML_TAG_IMG:
            case MyHTML_TAG_INPUT:
            case MyHTML_TAG_KEYGEN:
            case MyHTML_TAG_LINK:
            case MyHTML_TAG_META:
            case MyHTML_TAG_PARAM:
            case MyHTML_TAG_SOURCE:
            case MyHTML_TAG_TRACK:
            case MyHTML_TAG_WBR:
                return true;
            default:
                break;
            }
            const myhtml_tag_context_t* context = myhtml_tag_get_by_id(tree->tags, tag);
            return context == nullptr || context->data_parser != MyHTML_TOKENIZER_STATE_DATA;
        }

        struct TokenFilter
        {
            std::size_t maxDepth = 0; // 0: no cap
            std::size_t dropped = 0;
            // Per tag: dropped start tags whose end tags have not come yet.
            std::unordered_map<myhtml_tag_id_t, std::size_t> pendingEndTags;
            // The input ended inside a tag: what the tokenizer still emits
            // of it is dropped, as HTML5 drops an unfinished tag.
            bool dropUnfinishedTag = false;
            bool failed = false;
            // The last end tag's token, given back to its pool once the tree
            // builder is done with it (see OnTokenDone).
            bool releaseEndTags = false;
            myhtml_token_node_t* builtEndTag = nullptr;
        };

        // Tokenizer states inside a start or end tag, where the end of the
        // input drops the tag. (MyHTML emits it, or its name as text.)
        bool IsInsideTag(int state)
        {
            switch (state)
            {
            case MyHTML_TOKENIZER_STATE_TAG_NAME:
            case MyHTML_TOKENIZER_STATE_BEFORE_ATTRIBUTE_NAME:
            case MyHTML_TOKENIZER_STATE_ATTRIBUTE_NAME:
            case MyHTML_TOKENIZER_STATE_AFTER_ATTRIBUTE_NAME:
            case MyHTML_TOKENIZER_STATE_BEFORE_ATTRIBUTE_VALUE:
            case MyHTML_TOKENIZER_STATE_ATTRIBUTE_VALUE_DOUBLE_QUOTED:
            case MyHTML_TOKENIZER_STATE_ATTRIBUTE_VALUE_SINGLE_QUOTED:
            case MyHTML_TOKENIZER_STATE_ATTRIBUTE_VALUE_UNQUOTED:
            case MyHTML_TOKENIZER_STATE_CHARACTER_REFERENCE_IN_ATTRIBUTE_VALUE:
            case MyHTML_TOKENIZER_STATE_AFTER_ATTRIBUTE_VALUE_QUOTED:
            case MyHTML_TOKENIZER_STATE_SELF_CLOSING_START_TAG:
                return true;
            default:
                return false;
            }
        }

        void MakePlaceholder(myhtml_token_node_t* token)
        {
            token->tag_id = MyHTML_TAG__COMMENT;
            token->type = MyHTML_TOKEN_TYPE_DONE;
            token->attr_first = nullptr;
            token->attr_last = nullptr;
            mycore_string_clean_all(&token->str); // no text: what marks it as a placeholder
        }

        // Drops what the depth cap or an unfinished tag at the end of the
        // input leaves out, by making its token a placeholder.
        void FilterToken(myhtml_tree_t* tree, myhtml_token_node_t* token, TokenFilter& filter)
        {
            // In the text insertion mode (script, style, title...) an
            // unfinished end tag may stay: it closes the element just as the
            // end of the input does.
            if (filter.dropUnfinishedTag && token->tag_id != MyHTML_TAG__END_OF_FILE &&
                tree->insert_mode != MyHTML_INSERTION_MODE_TEXT)
            {
                MakePlaceholder(token);
                return;
            }
            const std::size_t depth = tree->open_elements->length;
            if (filter.maxDepth == 0)
                return;
            if (depth < filter.maxDepth)
            {
                // Anything left open beyond the cap was closed with its ancestors.
                if (!filter.pendingEndTags.empty())
                    filter.pendingEndTags.clear();
                return;
            }
            const myhtml_tag_id_t tag = token->tag_id;
            if (token->type & MyHTML_TOKEN_TYPE_CLOSE)
            {
                if (auto pending = filter.pendingEndTags.find(tag); pending != filter.pendingEndTags.end() && pending->second > 0)
                {
                    --pending->second;
                    MakePlaceholder(token);
                }
                return;
            }
            if (IsNeverDropped(tree, tag))
                return;
            const myhtml_tree_node_t* current = tree->open_elements->list[depth - 1];
            const bool foreign = current->ns != MyHTML_NAMESPACE_HTML || tag == MyHTML_TAG_SVG || tag == MyHTML_TAG_MATH;
            if (foreign && (token->type & MyHTML_TOKEN_TYPE_CLOSE_SELF))
                return; // a self-closed foreign element opens nothing
            // An exception must not cross the parser's C frames: a failed
            // allocation fails the parse, which reports it as out of memory.
            try
            {
                ++filter.pendingEndTags[tag];
            }
            catch (const std::bad_alloc&)
            {
                filter.failed = true;
                return;
            }
            ++filter.dropped;
            MakePlaceholder(token);
        }

        // Text read as data may hold NUL characters, which HTML content
        // drops (foreign content, SVG and MathML, turns each into U+FFFD).
        // MyHTML's tree builder drops them in place but counts runs of NULs
        // where it should count NULs: after a run of two, what follows the
        // next NUL lands in the wrong place, so a NUL stays in the text and
        // a character is lost ("\0\0" "1\0\n" became "1\0"). Dropped here
        // first, before the builder sees them, they cannot be miscounted.
        void DropNulCharacters(myhtml_tree_t* tree, myhtml_token_node_t* token)
        {
            if (token->tag_id != MyHTML_TAG__TEXT || (token->type & MyHTML_TOKEN_TYPE_NULL) == 0)
                return;
            const myhtml_tree_node_t* adjusted = myhtml_tree_adjusted_current_node(tree);
            if (adjusted != nullptr && adjusted->ns != MyHTML_NAMESPACE_HTML)
                return; // foreign content, or an integration point in it: MyHTML's own rules
            char* data = token->str.data;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < token->str.length; ++i)
                if (data[i] != '\0')
                    data[kept++] = data[i];
            token->str.length = kept;
            if (kept < token->str.size)
                data[kept] = '\0';
        }

        // Runs for every token after the tokenizer finished it and before the
        // tree builder sees it; in single-threaded mode the tree then holds
        // every earlier token, so its stack of open elements is current, and
        // the builder is done with the token before.
        void* OnTokenDone(myhtml_tree_t* tree, myhtml_token_node_t* token, void* context)
        {
            auto& filter = *static_cast<TokenFilter*>(context);
            // MyHTML frees tokens only with the tree, yet once built an end
            // tag's token is held by nothing: no node takes it, unless the
            // builder made an element of it (</br>), which turns it into a
            // start tag. On a long document they were a third of the parser's
            // memory.
            if (filter.builtEndTag != nullptr)
            {
                if (filter.builtEndTag->type & MyHTML_TOKEN_TYPE_CLOSE)
                    ReleaseToken(tree, filter.builtEndTag);
                filter.builtEndTag = nullptr;
            }
            // At the end of the input inside an end tag ("</a/"), MyHTML makes
            // that tag's token the end-of-file token, which keeps the end
            // tag's type: the tree builder took it for an end tag, ignored it
            // and never built html, head and body.
            if (token->tag_id == MyHTML_TAG__END_OF_FILE)
                token->type = static_cast<myhtml_token_type>(
                    token->type & ~(MyHTML_TOKEN_TYPE_CLOSE | MyHTML_TOKEN_TYPE_CLOSE_SELF));
            DropNulCharacters(tree, token);
            FilterToken(tree, token, filter);
            if (filter.releaseEndTags && (token->type & MyHTML_TOKEN_TYPE_CLOSE) != 0)
                filter.builtEndTag = token;
            return context;
        }
    }

    void ModestDocument::ParserDeleter::operator()(myhtml_t* parser) const noexcept
    {
        myhtml_destroy(parser);
    }

    void ModestDocument::TreeDeleter::operator()(myhtml_tree_t* tree) const noexcept
    {
        myhtml_tree_destroy(tree);
    }

    namespace
    {
        // MyHTML does not survive a failed allocation (it goes on with the
        // null pointer), so a parse starts only when the memory it can need
        // is there: a block of that size is allocated and freed first. The
        // measured worst case (markup of nothing but tiny tags) is below 70
        // bytes per input byte.
        constexpr std::size_t kParserBytesPerInputByte = 80;
        constexpr std::size_t kParserBaseBytes = 16u << 20;

        bool ParserMemoryIsThere(std::size_t inputBytes) noexcept
        {
            if (inputBytes > (SIZE_MAX - kParserBaseBytes) / kParserBytesPerInputByte)
                return false;
            // Called through a volatile pointer so that the compiler cannot
            // drop the pair of calls as having no effect.
            void* (*volatile allocate)(std::size_t) = &std::malloc;
            void* block = allocate(kParserBaseBytes + inputBytes * kParserBytesPerInputByte);
            std::free(block);
            return block != nullptr;
        }
    }

    namespace
    {
        bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

        // Chunks begin with a start or end tag, a character boundary in a
        // state MyHTML carries from one chunk to the next.
        bool BeginsTag(std::string_view utf8, std::size_t at)
        {
            if (at + 1 < utf8.size() && IsAsciiLetter(utf8[at + 1]))
                return true;
            return at + 2 < utf8.size() && utf8[at + 1] == '/' && IsAsciiLetter(utf8[at + 2]);
        }

        bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lower)
        {
            if (text.size() - at < lower.size())
                return false;
            for (std::size_t i = 0; i < lower.size(); ++i)
                if ((IsAsciiLetter(text[at + i]) ? text[at + i] | 0x20 : text[at + i]) != lower[i])
                    return false;
            return true;
        }

        // Stretches of the input where no chunk may end, sorted: each doctype
        // and the six bytes after it. After a doctype's name MyHTML waits for
        // six bytes to compare with PUBLIC and SYSTEM, and when a chunk ends
        // while it waits, what follows the doctype is lost.
        using NoCutZones = std::vector<std::pair<std::size_t, std::size_t>>;

        NoCutZones DoctypeZones(std::string_view utf8)
        {
            NoCutZones zones;
            for (std::size_t at = utf8.find("<!"); at != std::string_view::npos; at = utf8.find("<!", at + 2))
                if (StartsWithNoCase(utf8, at, "<!doctype"))
                {
                    const std::size_t close = utf8.find('>', at);
                    zones.emplace_back(at, close == std::string_view::npos ? utf8.size() : close + 1 + 6);
                }
            return zones;
        }

        // Where the chunk starting at begin ends: before the first tag from
        // about chunkBytes on that lies outside every zone, or at the end of
        // the input.
        std::size_t ChunkEnd(std::string_view utf8, std::size_t begin, std::size_t chunkBytes, const NoCutZones& zones)
        {
            if (chunkBytes == 0 || utf8.size() - begin <= chunkBytes)
                return utf8.size();
            auto zone = std::upper_bound(zones.begin(), zones.end(), std::pair(begin + chunkBytes, std::size_t{0}));
            if (zone != zones.begin() && std::prev(zone)->second > begin + chunkBytes)
                --zone; // the search starts inside this one
            for (std::size_t end = utf8.find('<', begin + chunkBytes); end != std::string_view::npos;
                 end = utf8.find('<', end + 1))
            {
                while (zone != zones.end() && zone->second <= end)
                    ++zone;
                if (zone != zones.end() && zone->first <= end)
                {
                    end = zone->second - 1; // the next "<" after the zone
                    continue;
                }
                if (BeginsTag(utf8, end))
                    return end;
            }
            return utf8.size();
        }

        // Whether the input may be cut into chunks. MyHTML loses text when a
        // chunk ends in the plaintext state, and misreads a bogus comment
        // ("<!x>") anywhere after the first chunk; such input (or what looks
        // like it, in a script say) is parsed in one piece.
        bool MayBeChunked(std::string_view utf8)
        {
            for (std::size_t at = utf8.find('<'); at != std::string_view::npos; at = utf8.find('<', at + 1))
            {
                if (StartsWithNoCase(utf8, at, "<plaintext"))
                    return false;
                if (StartsWithNoCase(utf8, at, "<!") && !StartsWithNoCase(utf8, at, "<!--") &&
                    !StartsWithNoCase(utf8, at, "<!doctype") && !StartsWithNoCase(utf8, at, "<![cdata["))
                    return false;
            }
            return true;
        }

        // After a doctype's name MyHTML waits for six bytes to compare with
        // PUBLIC and SYSTEM, taking in what comes meanwhile. At the end of the
        // input they never come, and what it took in (the rest of the
        // doctype and the text after it, as in "<!DOCTYPE x y>abc") was
        // lost. Fewer than six bytes can be neither word: the tokenizer is
        // moved on as it would have gone (a bogus doctype, quirks mode) and
        // given those bytes again.
        mystatus_t EndDoctypeWait(myhtml_tree_t* tree, std::string_view utf8)
        {
            if (tree->state != MyHTML_TOKENIZER_STATE_CUSTOM_AFTER_DOCTYPE_NAME_A_Z || tree->current_token_node == nullptr)
                return MyHTML_STATUS_OK;
            // The tokenizer keeps where the name ended in the token's string length.
            const std::size_t heldBack = tree->current_token_node->str.length;
            if (heldBack >= utf8.size())
                return MyHTML_STATUS_OK;
            tree->compat_mode = MyHTML_TREE_COMPAT_MODE_QUIRKS;
            tree->state = MyHTML_TOKENIZER_STATE_BOGUS_DOCTYPE;
            return myhtml_parse_chunk(tree, utf8.data() + heldBack, utf8.size() - heldBack);
        }

        // MyHTML keeps the strings it frees while parsing in a cache for
        // reuse, a tree by size that grows into a list of equal sizes and is
        // walked to its end on every allocation: on a long document that
        // search alone costs more than the rest of the parse, and grows with
        // the square of the input. Between chunks the cache is forgotten;
        // what it held stays in the parser's memory until the tree goes.
        void ForgetFreedStrings(myhtml_tree_t* tree) noexcept
        {
            mchar_async_t* strings = tree->mchar;
            for (std::size_t i = 0; i < strings->nodes_length; ++i)
                mchar_async_cache_clean(&strings->nodes[i].cache);
        }
    }

    ModestDocument ModestDocument::Parse(std::string_view utf8, const ModestParseOptions& options,
                                         ModestChunkHook betweenChunks) noexcept
    {
        ModestDocument result;
        if (!ParserMemoryIsThere(utf8.size()))
            return result;
        result.parser_.reset(myhtml_create());
        if (!result.parser_ || myhtml_init(result.parser_.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK)
            return result;
        result.tree_.reset(myhtml_tree_create());
        if (!result.tree_ || myhtml_tree_init(result.tree_.get(), result.parser_.get()) != MyHTML_STATUS_OK)
            return result;
        TokenFilter filter;
        filter.maxDepth = options.maxDepth;
        myhtml_tree_t* tree = result.tree_.get();
        filter.releaseEndTags = !options.fragment;
        myhtml_callback_after_token_done_set(tree, &OnTokenDone, &filter);
        myhtml_encoding_set(tree, MyENCODING_UTF_8);
        // In chunks, so that the tokenizer's state at the end of the input can be seen.
        const char* data = utf8.empty() ? "" : utf8.data();
        mystatus_t status = MyHTML_STATUS_OK;
        if (options.fragment)
            status = myhtml_parse_chunk_fragment(tree, data, utf8.size(), MyHTML_TAG_BODY, MyHTML_NAMESPACE_HTML);
        else
        {
            // A document that fits one chunk is not searched for what chunks must not cut.
            const std::size_t chunkBytes =
                options.chunkBytes != 0 && utf8.size() > options.chunkBytes && MayBeChunked(utf8) ? options.chunkBytes
                                                                                               : 0;
            const NoCutZones zones = chunkBytes != 0 ? DoctypeZones(utf8) : NoCutZones();
            std::size_t begin = 0;
            do
            {
                const std::size_t end = ChunkEnd(utf8, begin, chunkBytes, zones);
                status = myhtml_parse_chunk(tree, data + begin, end - begin);
                begin = end;
                if (status != MyHTML_STATUS_OK || begin == utf8.size())
                    break;
                ForgetFreedStrings(tree);
                if (betweenChunks.call != nullptr && !betweenChunks.call(tree, betweenChunks.context))
                    filter.failed = true;
            } while (!filter.failed);
        }
        if (status == MyHTML_STATUS_OK && !options.fragment)
            status = EndDoctypeWait(tree, utf8);
        filter.dropUnfinishedTag = IsInsideTag(tree->state);
        const mystatus_t endStatus = myhtml_parse_chunk_end(tree);
        if (status == MyHTML_STATUS_OK)
            status = endStatus;
        myhtml_callback_after_token_done_set(tree, nullptr, nullptr);
        if (status != MyHTML_STATUS_OK || filter.failed)
            return result;
        result.dropped_ = filter.dropped;
        result.root_ = options.fragment ? myhtml_tree_get_node_html(result.tree_.get())
                                        : myhtml_tree_get_document(result.tree_.get());
        return result;
    }

    void ReleaseToken(myhtml_tree_t* tree, myhtml_token_node_t* token) noexcept
    {
        for (myhtml_token_attr_t* attribute = token->attr_first; attribute != nullptr;)
        {
            myhtml_token_attr_t* next = attribute->next;
            mcobject_async_free(tree->token->attr_obj, attribute);
            attribute = next;
        }
        mcobject_async_free(tree->token->nodes_obj, token);
    }

    bool IsDroppedTagPlaceholder(myhtml_tree_node_t* node) noexcept
    {
        return myhtml_node_tag_id(node) == MyHTML_TAG__COMMENT && node->token != nullptr &&
               node->token->str.data == nullptr;
    }

    std::string_view NodeText(myhtml_tree_node_t* node) noexcept
    {
        std::size_t length = 0;
        const char* text = myhtml_node_text(node, &length);
        return text != nullptr ? std::string_view(text, length) : std::string_view();
    }

    DoctypeFields ReadDoctype(myhtml_tree_node_t* node) noexcept
    {
        // The tokenizer keeps a doctype as attributes: the name as the first
        // key, then PUBLIC or SYSTEM as a value, then the identifiers.
        DoctypeFields fields;
        const auto view = [](const mycore_string_t& s) {
            return s.data != nullptr ? std::string_view(s.data, s.length) : std::string_view();
        };
        const myhtml_tree_attr_t* attr = node->token != nullptr ? node->token->attr_first : nullptr;
        if (attr == nullptr)
            return fields;
        fields.name = view(attr->key);
        attr = attr->next;
        if (attr == nullptr)
            return fields;
        const std::string_view keyword = view(attr->value);
        const auto is = [&](std::string_view word) {
            if (keyword.size() != word.size())
                return false;
            for (std::size_t i = 0; i < word.size(); ++i)
                if ((keyword[i] | 0x20) != (word[i] | 0x20))
                    return false;
            return true;
        };
        const myhtml_tree_attr_t* next = attr->next;
        if (is("public"))
        {
            if (next != nullptr)
            {
                fields.hasPublicId = true;
                fields.publicId = view(next->value);
                next = next->next;
            }
            if (next != nullptr)
            {
                fields.hasSystemId = true;
                fields.systemId = view(next->value);
            }
        }
        else if (is("system") && next != nullptr)
        {
            fields.hasSystemId = true;
            fields.systemId = view(next->value);
        }
        return fields;
    }
}
