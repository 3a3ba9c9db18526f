#include "common/Unicode.h"

#include <cstdint>
#include <cstring>

namespace HtmlToIp::detail
{
    namespace
    {
        // The first byte from p on that is not ASCII, or end: eight bytes at
        // a time while they last, since most text is ASCII.
        const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end)
        {
            constexpr std::uint64_t kHighBits = 0x8080808080808080u;
            for (; end - p >= 8; p += 8)
            {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if ((word & kHighBits) != 0)
                    break;
            }
            while (p < end && *p < 0x80)
                ++p;
            return p;
        }

        // How many units text starts with that are ASCII; eight at a time.
        std::size_t AsciiPrefix(std::wstring_view text)
        {
            std::size_t at = 0;
            for (; text.size() - at >= 8; at += 8)
            {
                const wchar_t* block = text.data() + at;
                const auto any = static_cast<std::uint32_t>(block[0] | block[1] | block[2] | block[3] | block[4] |
                                                             block[5] | block[6] | block[7]);
                if (any >= 0x80)
                    break;
            }
            while (at < text.size() && static_cast<std::uint32_t>(text[at]) < 0x80)
                ++at;
            return at;
        }

        // ASCII copied between bytes and wide units, eight at a time where it
        // can: spelled out, the compiler stores them as a block.
        template <typename From, typename To>
        To* CopyAscii(const From* from, std::size_t count, To* out)
        {
            for (; count >= 8; count -= 8, from += 8, out += 8)
            {
                out[0] = static_cast<To>(from[0]);
                out[1] = static_cast<To>(from[1]);
                out[2] = static_cast<To>(from[2]);
                out[3] = static_cast<To>(from[3]);
                out[4] = static_cast<To>(from[4]);
                out[5] = static_cast<To>(from[5]);
                out[6] = static_cast<To>(from[6]);
                out[7] = static_cast<To>(from[7]);
            }
            for (; count > 0; --count)
                *out++ = static_cast<To>(*from++);
            return out;
        }

        constexpr char32_t kReplacement = 0xFFFD;

        bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

        // The UTF-8 bytes of a code point (at most four) written at at; the
        // end of what was written.
        char* WriteUtf8(char* at, char32_t cp)
        {
            if (cp < 0x80)
            {
                *at++ = static_cast<char>(cp);
            }
            else if (cp < 0x800)
            {
                *at++ = static_cast<char>(0xC0 | (cp >> 6));
                *at++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                *at++ = static_cast<char>(0xE0 | (cp >> 12));
                *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *at++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
            else
            {
                *at++ = static_cast<char>(0xF0 | (cp >> 18));
                *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *at++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
            return at;
        }

        std::size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

        void AppendUtf8(std::string& out, char32_t cp)
        {
            char bytes[4];
            out.append(bytes, static_cast<std::size_t>(WriteUtf8(bytes, cp) - bytes));
        }

        // The wide units of a code point (one, or a surrogate pair where
        // wchar_t has 16 bits) written at at, U+FFFD for what is not a
        // Unicode scalar value; the end of what was written.
        wchar_t* WriteCodePoint(wchar_t* at, char32_t cp)
        {
            if (cp > 0x10FFFF || IsSurrogate(cp))
                cp = kReplacement;
            if constexpr (sizeof(wchar_t) == 2)
            {
                if (cp > 0xFFFF)
                {
                    cp -= 0x10000;
                    *at++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
                    *at++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
                    return at;
                }
            }
            *at++ = static_cast<wchar_t>(cp);
            return at;
        }

        void AppendUnit16Le(std::string& out, unsigned unit)
        {
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>((unit >> 8) & 0xFF));
        }

        std::wstring FromUtf16(std::string_view bytes, bool littleEndian)
        {
            std::wstring out;
            out.reserve(bytes.size() / 2);
            const std::size_t units = bytes.size() / 2;
            auto unitAt = [&](std::size_t i) -> char32_t {
                const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
                const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
                return littleEndian ? (b0 | (b1 << 8)) : ((b0 << 8) | b1);
            };
            for (std::size_t i = 0; i < units; ++i)
            {
                char32_t u = unitAt(i);
                if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units)
                {
                    char32_t low = unitAt(i + 1);
                    if (low >= 0xDC00 && low <= 0xDFFF)
                    {
                        AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                        ++i;
                        continue;
                    }
                }
                AppendCodePoint(out, IsSurrogate(u) ? kReplacement : u);
            }
            if (bytes.size() % 2 != 0)
                AppendCodePoint(out, kReplacement);
            return out;
        }
    }

    void AppendCodePoint(std::wstring& out, char32_t cp)
    {
        wchar_t units[2];
        out.append(units, static_cast<std::size_t>(WriteCodePoint(units, cp) - units));
    }

    char32_t NextCodePoint(std::wstring_view text, std::size_t& pos)
    {
        char32_t cp = static_cast<char32_t>(text[pos++]);
        if constexpr (sizeof(wchar_t) == 2)
        {
            cp &= 0xFFFF;
            if (cp >= 0xD800 && cp <= 0xDBFF && pos < text.size())
            {
                char32_t low = static_cast<char32_t>(text[pos]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    ++pos;
                    return 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
            }
        }
        if (cp > 0x10FFFF || IsSurrogate(cp))
            return kReplacement;
        return cp;
    }

    bool IsValidUtf8(std::string_view bytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* end = p + bytes.size();
        while (p < end)
        {
            if (*p < 0x80)
            {
                p = SkipAscii(p, end);
                continue;
            }
            std::size_t length;
            unsigned char low = 0x80; // bounds of the second byte, which exclude overlong
            unsigned char high = 0xBF; // forms, surrogates and code points above U+10FFFF
            if (*p >= 0xC2 && *p <= 0xDF)
                length = 2;
            else if (*p >= 0xE0 && *p <= 0xEF)
            {
                length = 3;
                low = *p == 0xE0 ? 0xA0 : 0x80;
                high = *p == 0xED ? 0x9F : 0xBF;
            }
            else if (*p >= 0xF0 && *p <= 0xF4)
            {
                length = 4;
                low = *p == 0xF0 ? 0x90 : 0x80;
                high = *p == 0xF4 ? 0x8F : 0xBF;
            }
            else
                return false;
            if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
                return false;
            for (std::size_t i = 2; i < length; ++i)
                if (p[i] < 0x80 || p[i] > 0xBF)
                    return false;
            p += length;
        }
        return true;
    }

    void AppendAsUtf8(std::string& out, std::wstring_view text)
    {
        // Most text is ASCII: that part is narrowed in one tight loop. The
        // rest is counted first, then written in place, since a string grown
        // byte by byte costs several times the conversion.
        const std::size_t ascii = AsciiPrefix(text);
        std::size_t length = ascii;
        for (std::size_t pos = ascii; pos < text.size();)
            length += Utf8Length(NextCodePoint(text, pos));
        const std::size_t start = out.size();
        out.resize(start + length);
        char* at = CopyAscii(text.data(), ascii, out.data() + start);
        for (std::size_t pos = ascii; pos < text.size();)
            at = WriteUtf8(at, NextCodePoint(text, pos));
    }

    std::string ToUtf8(std::wstring_view text)
    {
        std::string out;
        AppendAsUtf8(out, text);
        return out;
    }

    namespace
    {
        // Decodes UTF-8, handing each code point to emit(cp, false); an
        // invalid sequence (its maximal valid prefix, as the WHATWG decoder
        // counts it) becomes emit(U+FFFD, true). Runs of ASCII go to
        // emitAscii whole.
        template <typename EmitAscii, typename Emit>
        void DecodeUtf8(std::string_view bytes, EmitAscii emitAscii, Emit emit)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
            const auto* end = p + bytes.size();
            while (p < end)
            {
                if (*p < 0x80)
                {
                    const auto* run = p;
                    p = SkipAscii(p, end);
                    emitAscii(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run)));
                    continue;
                }
                const unsigned char c = *p;
                int extra;
                char32_t cp;
                // The bounds of the second byte exclude overlong forms,
                // surrogates and code points above U+10FFFF, so that a
                // sequence is cut where the browsers' decoder cuts it.
                unsigned char low = 0x80;
                unsigned char high = 0xBF;
                if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
                else if ((c & 0xF0) == 0xE0)
                {
                    extra = 2;
                    cp = c & 0x0F;
                    low = c == 0xE0 ? 0xA0 : 0x80;
                    high = c == 0xED ? 0x9F : 0xBF;
                }
                else if (c >= 0xF0 && c <= 0xF4)
                {
                    extra = 3;
                    cp = c & 0x07;
                    low = c == 0xF0 ? 0x90 : 0x80;
                    high = c == 0xF4 ? 0x8F : 0xBF;
                }
                else
                {
                    emit(kReplacement, true);
                    ++p;
                    continue;
                }
                const unsigned char* q = p + 1;
                int got = 0;
                while (got < extra && q < end && *q >= (got == 0 ? low : 0x80) && *q <= (got == 0 ? high : 0xBF))
                {
                    cp = (cp << 6) | (*q & 0x3F);
                    ++q;
                    ++got;
                }
                if (got < extra)
                {
                    // The maximal valid prefix is one replacement; the byte
                    // that broke it starts what follows.
                    emit(kReplacement, true);
                    p = q;
                    continue;
                }
                emit(cp, false);
                p = q;
            }
        }
    }

    wchar_t* DecodeUtf8To(std::string_view bytes, wchar_t* out)
    {
        DecodeUtf8(
            bytes,
            [&](std::string_view ascii) {
                out = CopyAscii(reinterpret_cast<const unsigned char*>(ascii.data()), ascii.size(), out);
            },
            [&](char32_t cp, bool) { out = WriteCodePoint(out, cp); });
        return out;
    }

    void AssignFromUtf8(std::wstring& out, std::string_view bytes)
    {
        // No code point takes more wide units than UTF-8 bytes, so the text
        // is written in place and the string cut to what it took.
        out.resize(bytes.size());
        out.resize(static_cast<std::size_t>(DecodeUtf8To(bytes, out.data()) - out.data()));
    }

    std::wstring FromUtf8(std::string_view bytes)
    {
        std::wstring out;
        AssignFromUtf8(out, bytes);
        return out;
    }

    std::string ToValidUtf8(std::string&& bytes)
    {
        if (IsValidUtf8(bytes))
            return std::move(bytes);
        std::string out;
        out.reserve(bytes.size() + 16);
        DecodeUtf8(
            bytes, [&](std::string_view ascii) { out.append(ascii); },
            [&](char32_t cp, bool) { AppendUtf8(out, cp); });
        return out;
    }

    std::string ToUtf16Le(std::wstring_view text)
    {
        std::string out;
        out.reserve(text.size() * 2);
        for (std::size_t pos = 0; pos < text.size();)
        {
            char32_t cp = NextCodePoint(text, pos);
            if (cp > 0xFFFF)
            {
                cp -= 0x10000;
                AppendUnit16Le(out, 0xD800 + static_cast<unsigned>(cp >> 10));
                AppendUnit16Le(out, 0xDC00 + static_cast<unsigned>(cp & 0x3FF));
            }
            else
            {
                AppendUnit16Le(out, static_cast<unsigned>(cp));
            }
        }
        return out;
    }

    std::wstring FromUtf16Le(std::string_view bytes) { return FromUtf16(bytes, true); }
    std::wstring FromUtf16Be(std::string_view bytes) { return FromUtf16(bytes, false); }
}
