#pragma once
// Conversions between the library's wide strings and byte encodings. They work
// for either width of wchar_t: UTF-16 (Windows) or UTF-32 (elsewhere).
// Invalid input becomes U+FFFD; nothing throws but std::bad_alloc.

#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    std::string ToUtf8(std::wstring_view text);
    // ToUtf8(text) appended to out.
    void AppendAsUtf8(std::string& out, std::wstring_view text);
    // True when bytes are well-formed UTF-8 (no overlong forms, surrogates or
    // code points above U+10FFFF), which FromUtf8 decodes without U+FFFD.
    bool IsValidUtf8(std::string_view bytes);
    std::wstring FromUtf8(std::string_view bytes);
    // FromUtf8 into an existing string (its capacity reused), replacing its content.
    void AssignFromUtf8(std::wstring& out, std::string_view bytes);
    // FromUtf8 written at out, which has room for bytes.size() units (no
    // code point takes more); returns the end of what was written.
    wchar_t* DecodeUtf8To(std::string_view bytes, wchar_t* out);

    // The bytes as valid UTF-8, each invalid sequence replaced as FromUtf8
    // replaces it: ToUtf8(FromUtf8(bytes)) in one pass, and without a copy
    // when the bytes are valid already.
    std::string ToValidUtf8(std::string&& bytes);

    // UTF-16 code units as little-endian bytes, without a byte-order mark.
    std::string ToUtf16Le(std::wstring_view text);
    std::wstring FromUtf16Le(std::string_view bytes);
    std::wstring FromUtf16Be(std::string_view bytes);

    // Appends one code point as wide characters (a surrogate pair where needed).
    void AppendCodePoint(std::wstring& out, char32_t codePoint);

    // Reads the code point at text[pos] (joining a surrogate pair where wchar_t
    // is 16 bits) and advances pos past it.
    char32_t NextCodePoint(std::wstring_view text, std::size_t& pos);
}
