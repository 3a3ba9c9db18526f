/*
 * Turns a document's bytes into well-formed UTF-8, and that text into a wide pugixml DOM.
 * DecodeHtmlToUtf8 sniffs the encoding, strips any byte-order mark and picks a decoder by the
 * sniffed kind, setting a warning whenever the declared charset is not the one used. ParseHtmlUtf8
 * and ParseHtmlFragment both go through Parse, which clears the document, runs BuildTree inside a
 * bad_alloc guard and clears the document again on any failure, so callers see either a whole tree
 * or an empty one. BuildTree parses with the depth cap and copies the parser's tree under the
 * document node, or for a fragment under a fresh body inside html.
 */
#include "html/HtmlReader.h"

#include "common/Unicode.h"
#include "html/EncodingLabels.h"
#include "html/EncodingSniffer.h"
#include "html/ModestParser.h"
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
            // parsed holds the parser and its tree, and root() points into that tree, so the copy
            // into doc must finish before this function returns and parsed is destroyed.
            const ModestDocument parsed = ModestDocument::Parse(utf8, options);
            if (!parsed.ok())
                return Error::OutOfMemory(); // the parser fails only when its allocations do
            pugi::xml_node parent = doc;
            if (fragment)
            {
                // For a fragment, html gets an empty head before body so the shape matches a whole
                // document; the fragment's nodes go under body, and body is what the caller gets
                // back.
                pugi::xml_node htmlElement = doc.append_child(L"html");
                const pugi::xml_node head = htmlElement.append_child(L"head");
                parent = htmlElement.append_child(L"body");
                if (!head || !parent) // pugixml reports a failed allocation by a null node
                    return Error::OutOfMemory();
            }
            if (Result<void> appended = AppendModestChildren(parsed.root(), parent); !appended)
                return std::move(appended).error();
            // report is written only on success; after an earlier error it keeps whatever it held
            // before the call.
            if (report != nullptr)
                report->flattenedElements = parsed.droppedStartTags();
            return parent;
        }

        Result<pugi::xml_node> Parse(std::string_view utf8, pugi::xml_document& doc, bool fragment,
                                     HtmlParseReport* report)
        {
            // Cleared first so that a fragment's html is the document's only child, and a failure
            // leaves nothing from an earlier parse.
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
            // The cast is needed because char may be signed: byte 0xC3 would then compare as
            // negative and never count as non-ASCII.
            return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        }
    }

    DecodedHtml DecodeHtmlToUtf8(std::string bytes)
    {
        const DocumentEncoding encoding = SniffDocumentEncoding(bytes);
        // bomLength is zero when there is no mark; removing it here keeps every decoder below from
        // seeing the mark as text.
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
            // An empty input stays empty; any other input becomes the three UTF-8 bytes of U+FFFD,
            // whatever its length.
            decoded.utf8 = bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
            return decoded;
        case DocumentEncodingKind::Legacy:
            // A saved page often keeps a stale declaration; text in a legacy
            // charset is practically never valid UTF-8 once it holds non-ASCII.
            if (HasNonAscii(bytes) && IsValidUtf8(bytes))
            {
                // Only input holding a byte of 0x80 or more takes this branch; pure ASCII goes on
                // to the declared charset's decoder with no warning.
                decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                                  L" but is valid UTF-8; it was read as UTF-8";
                // Validity was just checked, so the bytes are moved as they are, without the
                // repair pass at the end.
                decoded.utf8 = std::move(bytes);
                return decoded;
            }
            // When the platform cannot decode the charset, control falls through to the warning
            // and the UTF-8 path below.
            if (Result<std::wstring> text = platform::DecodeCharset(bytes, encoding.name))
            {
                decoded.utf8 = ToUtf8(*text);
                return decoded;
            }
            decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                              L", which this system cannot decode; it was read as UTF-8";
            break;
        case DocumentEncodingKind::Utf8:
            // Only a declaration that is present and unknown warns; with no declared label there
            // is nothing to report.
            if (!encoding.declared.empty() && !EncodingOfLabel(encoding.declared))
                decoded.warning = L"Warning: the HTML file declares the charset " + QuotedLabel(encoding.declared) +
                                  L", which is not an encoding label browsers know; it was read as UTF-8";
            break;
        }
        // Reached by UTF-8 input and by a legacy charset the platform failed to decode; invalid
        // sequences become U+FFFD.
        decoded.utf8 = ToValidUtf8(std::move(bytes)); // one pass, no copy when valid
        return decoded;
    }

    std::wstring DecodeHtmlBytes(std::string_view bytes)
    {
        // The decoding warning is dropped here; callers that need it use DecodeHtmlToUtf8.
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

    Result<pugi::xml_node> ParseHtmlFragment(std::wstring_view html, pugi::xml_document& doc)
    {
        // A fragment gets no report, so whatever the depth cap flattened in it is not counted.
        return Parse(ToUtf8(html), doc, true, nullptr);
    }
}
