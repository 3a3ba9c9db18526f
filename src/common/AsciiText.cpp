#include "common/AsciiText.h"

namespace HtmlToIp::detail
{
    namespace
    {
        wchar_t FoldAscii(wchar_t c)
        {
            return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        }
    }

    std::wstring ToAsciiLower(std::wstring_view text)
    {
        std::wstring out(text);
        for (wchar_t& c : out)
            c = FoldAscii(c);
        return out;
    }

    bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (FoldAscii(a[i]) != FoldAscii(b[i]))
                return false;
        return true;
    }

    std::wstring_view TrimAsciiWhitespace(std::wstring_view text)
    {
        while (!text.empty() && IsAsciiWhitespace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsAsciiWhitespace(text.back()))
            text.remove_suffix(1);
        return text;
    }
}
