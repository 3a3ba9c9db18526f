// Windows implementation of the charset layer: MultiByteToWideChar with the
// code page that a charset label names.
#if defined(_WIN32)

#include "platform/Charset.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"

#include <optional>
#include <string>

#include "platform/WindowsHeaders.h"

namespace HtmlToIp::detail::platform
{
    namespace
    {
        struct CodePageName
        {
            const char* name;
            UINT codePage;
        };

        // iso-8859-8-i differs from iso-8859-8 only in the display order it
        // implies, not in its bytes: both decode through code page 28598,
        // which every Windows (and Wine) has, unlike the logical 38598.
        constexpr CodePageName kCodePages[] = {
            {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
            {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
            {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258},
            {"iso-8859-1", 28591},  {"iso-8859-2", 28592},  {"iso-8859-3", 28593},
            {"iso-8859-4", 28594},  {"iso-8859-5", 28595},  {"iso-8859-6", 28596},
            {"iso-8859-7", 28597},  {"iso-8859-8", 28598},  {"iso-8859-9", 28599},
            {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"koi8-r", 20866},
            {"koi8-u", 21866},      {"shift_jis", 932},     {"euc-jp", 20932},
            {"iso-2022-jp", 50220}, {"gbk", 936},           {"gb18030", 54936},
            {"big5", 950},          {"euc-kr", 949},        {"ibm866", 866},
            {"macintosh", 10000},   {"windows-874", 874},   {"iso-8859-8-i", 28598},
            {"x-mac-cyrillic", 10007},
        };

        std::optional<UINT> CodePageFor(std::string_view label)
        {
            const std::string lower = ToAsciiLower(label);
            for (const auto& entry : kCodePages)
                if (lower == entry.name)
                    return entry.codePage;
            return std::nullopt;
        }

        std::optional<std::wstring> Convert(UINT codePage, DWORD flags, std::string_view bytes)
        {
            const int size = static_cast<int>(bytes.size());
            const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
            if (length <= 0)
                return std::nullopt;
            std::wstring text(static_cast<std::size_t>(length), L'\0');
            ::MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), length);
            return text;
        }

        // Code pages that refuse MB_ERR_INVALID_CHARS (the stateful ISO-2022 family).
        bool TakesNoFlags(UINT codePage) { return codePage >= 50220 && codePage <= 50229; }

        // The longest character of the code pages above, in bytes (GB 18030).
        constexpr std::size_t kMaxCharacterBytes = 4;
    }

    Result<std::wstring> DecodeCharset(std::string_view bytes, std::string_view charsetName)
    {
        const auto codePage = CodePageFor(charsetName);
        if (!codePage || !::IsValidCodePage(*codePage))
            return Error{ErrorKind::Unsupported, L"Unknown charset " + FromUtf8(charsetName), {}};
        if (bytes.empty())
            return std::wstring();
        if (TakesNoFlags(*codePage))
        {
            if (auto text = Convert(*codePage, 0, bytes))
                return std::move(*text);
            return Error{ErrorKind::Malformed, L"Text in charset " + FromUtf8(charsetName) + L" could not be decoded", {}};
        }
        if (auto text = Convert(*codePage, MB_ERR_INVALID_CHARS, bytes))
            return std::move(*text);
        // Invalid bytes: without the flag, Windows would give the code page's
        // default character and may swallow the byte after an incomplete lead
        // byte. Read character by character instead, so that each byte that
        // starts no character becomes U+FFFD and the next one is read again,
        // as browsers decode.
        std::wstring text;
        for (std::size_t at = 0; at < bytes.size();)
        {
            std::size_t length = 1;
            std::optional<std::wstring> character;
            for (; length <= kMaxCharacterBytes && at + length <= bytes.size(); ++length)
                if ((character = Convert(*codePage, MB_ERR_INVALID_CHARS, bytes.substr(at, length))))
                    break;
            if (character)
            {
                text += *character;
                at += length;
            }
            else
            {
                text += L'\uFFFD';
                ++at;
            }
        }
        return text;
    }
}

#endif
