#include "StandInText.h"

#include <cwctype>
#include <fstream>
#include <sstream>

namespace StandIn
{
    std::string Utf8(const std::wstring& text)
    {
        std::string out;
        for (wchar_t wc : text)
        {
            const auto c = static_cast<char32_t>(wc);
            // Encodes each code point in one to four bytes. For example, U+00E9 gives C3 A9.
            if (c < 0x80)
                out += static_cast<char>(c);
            else if (c < 0x800)
                out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            else if (c < 0x10000)
                out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
            else
                out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        return out;
    }

    std::wstring Wide(const std::string& utf8)
    {
        std::wstring out;
        for (std::size_t i = 0; i < utf8.size();)
        {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            // The sequence length comes from the lead byte alone. A byte from 0x80 to 0xDF counts
            // as a two-byte lead.
            const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and
            // 0x07 for four.
            char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
            // A sequence cut off at the end uses only the bytes present. i then passes the end,
            // and the loop stops.
            for (int k = 1; k < length && i + k < utf8.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            out += static_cast<wchar_t>(c);
            i += length;
        }
        return out;
    }

    std::optional<std::string> ReadFile(const std::wstring& path)
    {
        // Returns nullopt when the file cannot be opened, and otherwise its exact bytes with no
        // newline translation.
        std::ifstream in(Utf8(path), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    std::wstring Lower(std::wstring text)
    {
        for (auto& c : text)
            c = static_cast<wchar_t>(std::towlower(c));
        return text;
    }

    std::wstring Trim(const std::wstring& text, const wchar_t* blanks)
    {
        const auto first = text.find_first_not_of(blanks);
        // Empty text, or text made only of blanks, gives an empty string.
        if (first == std::wstring::npos)
            return {};
        return text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }
}
