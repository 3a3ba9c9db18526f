/*
 * Reads data URLs. LooksLikeDataUrl is the scheme test that callers use to pick this path.
 * DecodeDataUrl trims the text, splits it at its first comma and reads the header into a media
 * type and a base64 flag. It then percent-decodes the body and, when the flag is set, passes it to
 * DecodeForgivingBase64. Every failure comes back as a Malformed error with a message.
 */
#include "picture/DataUrl.h"

#include "common/AsciiText.h"
#include "common/Unicode.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace HtmlToIp::detail
{
    namespace
    {
        int HexValue(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        bool IsBase64Character(char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        }

        constexpr std::wstring_view kScheme = L"data:";

        Error Malformed(const wchar_t* message) { return Error{ErrorKind::Malformed, message, {}}; }
    }

    bool LooksLikeDataUrl(std::wstring_view text)
    {
        return StartsWithAsciiNoCase(TrimHtmlWhitespace(text), kScheme);
    }

    std::string PercentDecode(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // The bounds check needs two characters after the '%'. In "a%4" the '%' and the "4"
            // are copied unchanged, while "%41" becomes the byte 0x41 and i skips both digits.
            if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
            {
                out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
                i += 2;
            }
            else
            {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    Result<std::vector<std::uint8_t>> DecodeForgivingBase64(std::string_view text)
    {
        std::string compact;
        compact.reserve(text.size() + 2);
        for (const char c : text)
            if (!IsHtmlWhitespace(c))
                compact.push_back(c);
        // Padding is stripped only from a length that is a multiple of four: "QQ==" becomes "QQ",
        // while "QQ=" keeps its '=' and then fails the character test below.
        if (compact.size() % 4 == 0)
        {
            for (int i = 0; i < 2 && !compact.empty() && compact.back() == '='; ++i)
                compact.pop_back();
        }
        // A remainder of 1 cannot hold a whole byte, while remainders 2 and 3 end in one and two
        // decoded bytes.
        if (compact.size() % 4 == 1 || !std::all_of(compact.begin(), compact.end(), IsBase64Character))
            return Malformed(L"Picture data URL holds invalid base64 data");
        // glib decodes whole groups of four only.
        while (compact.size() % 4 != 0)
            compact.push_back('=');

        gsize length = 0;
        const std::unique_ptr<guchar, decltype(&g_free)> decoded(g_base64_decode(compact.c_str(), &length), &g_free);
        return std::vector<std::uint8_t>(decoded.get(), decoded.get() + (decoded ? length : 0));
    }

    Result<DataUrl> DecodeDataUrl(std::wstring_view text)
    {
        text = TrimHtmlWhitespace(text);
        if (!LooksLikeDataUrl(text))
            return Malformed(L"Picture source is not a data URL");
        const std::wstring_view rest = text.substr(kScheme.size());
        const std::size_t comma = rest.find(L',');
        if (comma == std::wstring_view::npos)
            return Malformed(L"Picture data URL has no comma before its data");

        const std::string header = ToUtf8(rest.substr(0, comma));
        DataUrl url;
        bool isBase64 = false;
        std::size_t start = 0;
        // Each pass reads one ';'-separated part, trimmed and lower-cased. The condition start <=
        // size lets a trailing or empty part be read once. "image/PNG; base64" gives "image/png"
        // and the flag, and an empty header gives an empty media type. Middle parameters are
        // skipped, and "base64" counts only as the last part.
        for (bool first = true; start <= header.size(); first = false)
        {
            std::size_t semicolon = header.find(';', start);
            if (semicolon == std::string::npos)
                semicolon = header.size();
            const std::string part = ToAsciiLower(TrimHtmlWhitespace(std::string_view(header).substr(start, semicolon - start)));
            if (first)
                url.mediaType = part;
            else if (semicolon == header.size() && part == "base64")
                isBase64 = true;
            start = semicolon + 1;
        }

        // The body is percent-decoded before base64 decoding, so "%2B" stands for '+'. Without
        // base64 the decoded bytes are the data itself.
        const std::string body = PercentDecode(ToUtf8(rest.substr(comma + 1)));
        if (isBase64)
        {
            Result<std::vector<std::uint8_t>> decoded = DecodeForgivingBase64(body);
            if (!decoded)
                return std::move(decoded).error();
            url.bytes = std::move(*decoded);
        }
        else
        {
            url.bytes.assign(body.begin(), body.end());
        }
        // An empty body, or base64 that decodes to nothing, is an error, so a returned DataUrl
        // always holds at least one byte.
        if (url.bytes.empty())
            return Malformed(L"Picture data URL holds no data");
        return url;
    }
}
