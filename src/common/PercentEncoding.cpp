/*
 * Encodes and decodes percent escapes for single characters below U+0080. HexValue reads one hex
 * digit of either case, or gives -1 for any other character.
 */
#include "common/PercentEncoding.h"

#include <cstdint>

namespace HtmlToIp::detail
{
    namespace
    {
        int HexValue(wchar_t c)
        {
            if (c >= L'0' && c <= L'9')
                return c - L'0';
            if (c >= L'A' && c <= L'F')
                return c - L'A' + 10;
            if (c >= L'a' && c <= L'f')
                return c - L'a' + 10;
            return -1;
        }
    }

    std::wstring PercentEncode(std::wstring_view text, std::wstring_view alsoEncode)
    {
        static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
        std::wstring out;
        out.reserve(text.size());
        for (const wchar_t c : text)
        {
            // Every encoded character is below U+0080, so two hex digits always hold it; 'E'
            // (0x45) becomes "%45". The c < 0x80 test makes non-ASCII characters in alsoEncode
            // have no effect.
            const bool encode = c == L'%' || static_cast<std::uint32_t>(c) < 0x20 || c == 0x7F ||
                                (c < 0x80 && alsoEncode.find(c) != std::wstring_view::npos);
            if (!encode)
            {
                out.push_back(c);
                continue;
            }
            out.push_back(L'%');
            out.push_back(kHex[(c >> 4) & 0xF]);
            out.push_back(kHex[c & 0xF]);
        }
        return out;
    }

    std::wstring PercentDecode(std::wstring_view text)
    {
        std::wstring out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // Lower-case digits and any two-digit value are accepted, not only what PercentEncode
            // produces. A "%" with fewer than two hex digits after it is copied as it is.
            if (text[i] == L'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
            {
                out.push_back(static_cast<wchar_t>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
                i += 2;
            }
            else
            {
                out.push_back(text[i]);
            }
        }
        return out;
    }
}
