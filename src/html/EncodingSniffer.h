#pragma once
// Finding the character encoding of an HTML document's bytes: a byte-order
// mark, else a charset declared in a meta element within the first 1024
// bytes (the HTML prescan), else UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    enum class DocumentEncodingKind
    {
        Utf8,
        Utf16Le,
        Utf16Be,
        Legacy // a charset for the platform converter, named in DocumentEncoding::label
    };

    struct DocumentEncoding
    {
        DocumentEncodingKind kind = DocumentEncodingKind::Utf8;
        std::string label;          // lower case; for Legacy the charset to convert from
        std::size_t bomLength = 0;  // bytes of byte-order mark to skip
    };

    DocumentEncoding SniffDocumentEncoding(std::string_view bytes);

    // The charset named in a meta element among the first 1024 bytes, as
    // written (trimmed); empty when there is none.
    std::string PrescanMetaCharset(std::string_view bytes);

    // Maps a charset label to the encoding to decode with: the UTF-8 labels
    // (and UTF-16 ones, which a meta element cannot truthfully declare) to
    // Utf8, the Latin-1/ASCII labels to windows-1252 as browsers do, any
    // other label to Legacy with the label lower-cased.
    DocumentEncoding EncodingForLabel(std::string_view label);
}
