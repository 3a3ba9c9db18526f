#pragma once
// Finding the character encoding of an HTML document's bytes: a byte-order
// mark, else a charset declared in a meta element within the first 1024
// bytes (the HTML prescan), else UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    enum class DocumentEncodingKind
    {
        Utf8,
        Utf16Le,
        Utf16Be,
        Legacy,      // a charset for the platform converter, named in DocumentEncoding::name
        Replacement, // a label the standard maps to "replacement": the content is not decoded
    };

    struct DocumentEncoding
    {
        DocumentEncodingKind kind = DocumentEncodingKind::Utf8;
        std::string name;           // the encoding's name, lower case ("windows-1250")
        std::size_t bomLength = 0;  // bytes of byte-order mark to skip
        std::string declared;       // the label a meta element declared, as written; empty without one
    };

    // A byte-order mark, else the charset of a meta element among the first
    // 1024 bytes, else UTF-8. A declared label that is no encoding label of
    // the standard also means UTF-8 (declared keeps it, for a warning).
    DocumentEncoding SniffDocumentEncoding(std::string_view bytes);

    // The charset named in a meta element among the first 1024 bytes, as
    // written (trimmed); empty when there is none.
    std::string PrescanMetaCharset(std::string_view bytes);

    // The encoding a label in a meta element means: the standard's label
    // table, where the UTF-16 labels (which a document a byte-oriented
    // prescan could read cannot truthfully declare) mean UTF-8 and
    // x-user-defined means windows-1252; nullopt for a label outside it.
    std::optional<DocumentEncoding> EncodingOfMetaLabel(std::string_view label);
}
