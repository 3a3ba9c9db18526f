/*
 * Holds text as a std::wstring and converts between it and UTF-8. The char* constructor decodes
 * UTF-8 through decodeUtf8, and ToUtf8 encodes back through appendUtf8. Both join code points
 * above U+FFFF into surrogate pairs, or split them out, only when wchar_t is 16 bits wide. A null
 * pointer given to a constructor or to Compare counts as empty text.
 */
#include <UnitTestBase/CString.h>

#include <cwchar>

namespace
{
    // UTF-8 to wide, independent of the width of wchar_t; bad bytes become U+FFFD.
    std::wstring decodeUtf8(const char* s)
    {
        std::wstring out;
        // Unsigned bytes, so lead bytes of 0x80 and above compare as such; the loop stops at the
        // terminating zero byte.
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        while (*p)
        {
            char32_t cp = 0xFFFD;
            int extra = 0;
            unsigned char c = *p;
            if (c < 0x80) { cp = c; }
            else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
            else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
            else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
            else { ++p; out.push_back(static_cast<wchar_t>(0xFFFD)); continue; }
            // Example: 0xC3 0xA9 starts with 0x03 here, then the loop makes (0x03 << 6) | 0x29 =
            // 0xE9.
            ++p;
            bool ok = true;
            for (int i = 0; i < extra; ++i)
            {
                // A non-continuation byte, the terminating zero included, is not consumed: it is
                // read again as the next lead byte, so a truncated sequence never runs past the
                // end.
                if ((*p & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (*p & 0x3F);
                ++p;
            }
            if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            if (sizeof(wchar_t) == 2 && cp > 0xFFFF)
            {
                // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
                cp -= 0x10000;
                out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            }
            else
            {
                out.push_back(static_cast<wchar_t>(cp));
            }
        }
        return out;
    }

    // Expects cp at most 0x10FFFF, which ToUtf8 ensures before each call.
    void appendUtf8(std::string& out, char32_t cp)
    {
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

CString::CString() = default;
CString::CString(const wchar_t* t) : text(t ? t : L"") {}
CString::CString(const char* t) : text(t ? decodeUtf8(t) : std::wstring()) {}
CString::CString(const std::wstring& t) : text(t) {}
CString::CString(const CString& other) = default;
CString::CString(CString&& other) noexcept = default;
CString& CString::operator=(const CString& other) = default;
CString& CString::operator=(CString&& other) noexcept = default;
CString::~CString() = default;

int CString::Compare(const wchar_t* other) const
{
    return text.compare(other ? other : L"");
}

std::string CString::ToUtf8() const
{
    std::string out;
    // Each wide unit yields at least one byte, so this size is a lower bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t cp = static_cast<char32_t>(text[i]);
        // A high surrogate at the end, or one without a low surrogate after it, is left alone here
        // and becomes U+FFFD below.
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size())
        {
            char32_t low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}
