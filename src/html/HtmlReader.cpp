#include "html/HtmlReader.h"

#include "common/Unicode.h"
#include "html/EncodingLabels.h"
#include "html/EncodingSniffer.h"
#include "html/ModestParser.h"
#include "html/ModestStreaming.h"
#include "html/ModestTreeConverter.h"
#include "platform/Charset.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace HtmlToIp::detail
{
    namespace
    {
        Result<pugi::xml_node> BuildTree(std::string_view utf8, pugi::xml_document& doc, bool fragment,
                                         HtmlParseReport* report)
        {
            ModestParseOptions options;
            options.fragment = fragment;
            options.maxDepth = kMaxHtmlTreeDepth;
            const ModestDocument parsed = ModestDocument::Parse(utf8, options);
            if (!parsed.ok())
                return Error::OutOfMemory(); // the parser fails only when its allocations do
            pugi::xml_node parent = doc;
            if (fragment)
            {
                pugi::xml_node htmlElement = doc.append_child(L"html");
                const pugi::xml_node head = htmlElement.append_child(L"head");
                parent = htmlElement.append_child(L"body");
                if (!head || !parent) // pugixml reports a failed allocation by a null node
                    return Error::OutOfMemory();
            }
            if (Result<void> appended = AppendModestChildren(parsed.root(), parent); !appended)
                return std::move(appended).error();
            if (report != nullptr)
                report->flattenedElements = parsed.droppedStartTags();
            return parent;
        }

        Result<pugi::xml_node> Parse(std::string_view utf8, pugi::xml_document& doc, bool fragment,
                                     HtmlParseReport* report)
        {
            doc.reset();
            Result<pugi::xml_node> built = Error::OutOfMemory();
            try
            {
                built = BuildTree(utf8, doc, fragment, report);
            }
            catch (const std::bad_alloc&)
            {
                built = Error::OutOfMemory();
            }
            if (!built)
                doc.reset(); // never half built
            return built;
        }
    }

    namespace
    {
        // A label fit to quote in a warning: short, and never the word that
        // marks an error text.
        std::wstring QuotedLabel(const std::string& label)
        {
            if (label.size() > 40 || label.find("Error") != std::string::npos)
                return L"(a label too long to show)";
            return L"\"" + FromUtf8(label) + L"\"";
        }

        bool HasNonAscii(std::string_view bytes)
        {
            return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        }
    }

    DecodedHtml DecodeHtmlToUtf8(std::string bytes)
    {
        const DocumentEncoding encoding = SniffDocumentEncoding(bytes);
        bytes.erase(0, encoding.bomLength);
        DecodedHtml decoded;
        switch (encoding.kind)
        {
        case DocumentEncodingKind::Utf16Le: decoded.utf8 = ToUtf8(FromUtf16Le(bytes)); return decoded;
        case DocumentEncodingKind::Utf16Be: decoded.utf8 = ToUtf8(FromUtf16Be(bytes)); return decoded;
        case DocumentEncodingKind::Replacement:
            // Such charsets can make markup of bytes that look harmless, so
            // browsers decode none of it.
            decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                              L", which is never decoded; its content was replaced by one U+FFFD";
            decoded.utf8 = bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
            return decoded;
        case DocumentEncodingKind::Legacy:
            // A saved page often keeps a stale declaration; text in a legacy
            // charset is practically never valid UTF-8 once it holds non-ASCII.
            if (HasNonAscii(bytes) && IsValidUtf8(bytes))
            {
                decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                                  L" but is valid UTF-8; it was read as UTF-8";
                decoded.utf8 = std::move(bytes);
                return decoded;
            }
            if (Result<std::wstring> text = platform::DecodeCharset(bytes, encoding.name))
            {
                decoded.utf8 = ToUtf8(*text);
                return decoded;
            }
            decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                              L", which this system cannot decode; it was read as UTF-8";
            break;
        case DocumentEncodingKind::Utf8:
            if (!encoding.declared.empty() && !EncodingOfLabel(encoding.declared))
                decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                                  L", which is not an encoding label browsers know; it was read as UTF-8";
            break;
        }
        decoded.utf8 = ToValidUtf8(std::move(bytes)); // one pass, no copy when valid
        return decoded;
    }

    std::wstring DecodeHtmlBytes(std::string_view bytes)
    {
        return FromUtf8(DecodeHtmlToUtf8(std::string(bytes)).utf8);
    }

    Result<void> ParseHtmlDocument(std::wstring_view html, pugi::xml_document& doc, HtmlParseReport* report)
    {
        return ParseHtmlUtf8(ToUtf8(html), doc, report);
    }

    Result<void> ParseHtmlUtf8(std::string_view utf8, pugi::xml_document& doc, HtmlParseReport* report)
    {
        Result<pugi::xml_node> parsed = Parse(utf8, doc, false, report);
        if (!parsed)
            return std::move(parsed).error();
        return Success();
    }

    namespace
    {
        // A parse handing its finished body children over as they come.
        class BodyStream
        {
        public:
            explicit BodyStream(HtmlBodyReader& reader) : reader_(reader) {}

            static bool BetweenChunks(myhtml_tree_t* tree, void* context) noexcept
            {
                auto& stream = *static_cast<BodyStream*>(context);
                try
                {
                    const std::vector<myhtml_tree_node_t*> finished = FinishedBodyChildren(tree);
                    Result<void> handed = finished.empty() ? Success() : stream.UpdateShells(tree);
                    if (handed && !stream.mustReadWhole_)
                        handed = stream.HandOver(finished, true);
                    if (!handed)
                        stream.failure_ = std::move(handed).error();
                }
                catch (const std::bad_alloc&)
                {
                    stream.failure_ = Error::OutOfMemory();
                }
                return !stream.failure_ && !stream.mustReadWhole_;
            }

            // Copies the given body children, frees the parser's nodes (while
            // it goes on: at the end, the whole tree goes at once) and hands
            // the copies to the reader.
            Result<void> HandOver(const std::vector<myhtml_tree_node_t*>& children, bool freeInParser)
            {
                if (children.empty())
                    return Success();
                const pugi::xml_node before = body_.last_child();
                for (myhtml_tree_node_t* child : children)
                    if (Result<void> copied = copier_.AppendSubtree(child, body_); !copied)
                        return copied;
                if (freeInParser)
                    for (myhtml_tree_node_t* child : children)
                        DeleteFinishedSubtree(child);
                const pugi::xml_node first = before ? before.next_sibling() : body_.first_child();
                if (!first)
                    return Success();
                handedOver_ = true;
                return reader_.Read(body_, first, !freeInParser);
            }

            // The rest of a parsed document.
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
                    if (Result<void> read = reader_.Read(root, root.first_child(), true); !read)
                        return read;
                    return reader_.End(root);
                }
                std::vector<myhtml_tree_node_t*> rest;
                for (myhtml_tree_node_t* child = myhtml_node_child(tree->node_body); child != nullptr;
                     child = myhtml_node_next(child))
                    rest.push_back(child);
                if (Result<void> shells = UpdateShells(tree); !shells || mustReadWhole_)
                    return shells;
                if (Result<void> handed = HandOver(rest, false); !handed)
                    return handed;
                return reader_.End(body_);
            }

            std::optional<Error> TakeFailure() { return std::move(failure_); }

            // <html> or <body> gained attributes after pieces were walked
            // with the old ones: the document must be read again, whole.
            bool MustReadWhole() const { return mustReadWhole_; }

        private:
            // <html> and <body> as the parser holds them: a later <body> tag
            // may add attributes.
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
            std::wstring shells_; // their attributes when last copied
            bool handedOver_ = false;
            bool mustReadWhole_ = false;
            std::optional<Error> failure_;
        };
    }

    Result<void> StreamHtmlUtf8(std::string_view utf8, HtmlBodyReader& reader, HtmlParseReport* report,
                                std::size_t chunkBytes)
    {
        ModestParseOptions options;
        options.maxDepth = kMaxHtmlTreeDepth;
        options.chunkBytes =
            chunkBytes != 0 ? chunkBytes : std::max(kHtmlStreamChunkBytes, utf8.size() / kMaxHtmlStreamChunks);
        {
            BodyStream stream(reader);
            const ModestDocument parsed = ModestDocument::Parse(utf8, options, {&BodyStream::BetweenChunks, &stream});
            if (std::optional<Error> failure = stream.TakeFailure())
                return std::move(*failure);
            if (!stream.MustReadWhole())
            {
                if (!parsed.ok())
                    return Error::OutOfMemory(); // the parser fails only when its allocations do
                if (report != nullptr)
                    report->flattenedElements = parsed.droppedStartTags();
                if (Result<void> finished = stream.Finish(parsed); !finished || !stream.MustReadWhole())
                    return finished;
            }
        }
        // A later <html> or <body> tag added attributes (which apply to the
        // whole document) after pieces had been walked without them: the
        // document is read again in one piece.
        reader.Restart();
        BodyStream whole(reader);
        options.chunkBytes = 0;
        const ModestDocument parsed = ModestDocument::Parse(utf8, options);
        if (!parsed.ok())
            return Error::OutOfMemory();
        if (report != nullptr)
            report->flattenedElements = parsed.droppedStartTags();
        return whole.Finish(parsed);
    }

    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc)
    {
        return Parse(ToUtf8(html), doc, true, nullptr);
    }
}
