#include "picture/DataUrl.h"

#include "common/Base64.h"
#include "common/Unicode.h"


namespace HtmlToIp::detail
{
    namespace
    {
        bool IsAsciiBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

        template <typename Char>
        std::basic_string_view<Char> Trim(std::basic_string_view<Char> text)
        {
            while (!text.empty() && IsAsciiBlank(static_cast<int>(text.front())))
                text.remove_prefix(1);
            while (!text.empty() && IsAsciiBlank(static_cast<int>(text.back())))
                text.remove_suffix(1);
            return text;
        }

        std::string LowerAscii(std::string_view text)
        {
            std::string lower(text);
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return lower;
        }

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

        constexpr std::wstring_view kScheme = L"data:";
    }

    bool LooksLikeDataUrl(std::wstring_view text)
    {
        text = Trim(text);
        if (text.size() < kScheme.size())
            return false;
        for (std::size_t i = 0; i < kScheme.size(); ++i)
        {
            wchar_t c = text[i];
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
            if (c != kScheme[i])
                return false;
        }
        return true;
    }

    std::string PercentDecode(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
        {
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

    bool DecodeForgivingBase64(std::string_view text, std::vector<std::uint8_t>& out)
    {
        std::string compact;
        compact.reserve(text.size() + 2);
        for (const char c : text)
            if (!IsAsciiBlank(static_cast<unsigned char>(c)))
                compact.push_back(c);
        if (compact.size() % 4 == 0)
        {
            for (int i = 0; i < 2 && !compact.empty() && compact.back() == '='; ++i)
                compact.pop_back();
        }
        std::optional<std::vector<std::uint8_t>> decoded = DecodeBase64Digits(compact);
        if (!decoded)
            return false;
        out = std::move(*decoded);
        return true;
    }

    std::variant<DataUrl, std::wstring> DecodeDataUrl(std::wstring_view text)
    {
        text = Trim(text);
        if (!LooksLikeDataUrl(text))
            return std::wstring(L"Picture source is not a data URL");
        const std::wstring_view rest = text.substr(kScheme.size());
        const std::size_t comma = rest.find(L',');
        if (comma == std::wstring_view::npos)
            return std::wstring(L"Picture data URL has no comma before its data");

        const std::string header = ToUtf8(rest.substr(0, comma));
        DataUrl url;
        bool isBase64 = false;
        std::size_t start = 0;
        for (bool first = true; start <= header.size(); first = false)
        {
            std::size_t semicolon = header.find(';', start);
            if (semicolon == std::string::npos)
                semicolon = header.size();
            const std::string part = LowerAscii(Trim(std::string_view(header).substr(start, semicolon - start)));
            if (first)
                url.mediaType = part;
            else if (semicolon == header.size() && part == "base64")
                isBase64 = true;
            start = semicolon + 1;
        }

        const std::string body = PercentDecode(ToUtf8(rest.substr(comma + 1)));
        if (isBase64)
        {
            if (!DecodeForgivingBase64(body, url.bytes))
                return std::wstring(L"Picture data URL holds invalid base64 data");
        }
        else
        {
            url.bytes.assign(body.begin(), body.end());
        }
        if (url.bytes.empty())
            return std::wstring(L"Picture data URL holds no data");
        return url;
    }
}
