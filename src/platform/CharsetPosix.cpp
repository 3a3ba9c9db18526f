// POSIX implementation of the charset layer: iconv into UTF-8, then the
// library's own UTF-8 decoder (so the width of wchar_t never matters).
#if !defined(_WIN32)

#include "platform/Charset.h"

#include "common/Unicode.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace HtmlToIp::detail::platform
{
    namespace
    {
        class IconvHandle
        {
        public:
            IconvHandle(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
            ~IconvHandle()
            {
                if (valid())
                    ::iconv_close(handle_);
            }
            IconvHandle(const IconvHandle&) = delete;
            IconvHandle& operator=(const IconvHandle&) = delete;

            bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
            iconv_t get() const { return handle_; }

        private:
            iconv_t handle_;
        };

        constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
    }

    Result<std::wstring> DecodeCharset(std::string_view bytes, std::string_view charsetName)
    {
        const std::string name(charsetName);
        IconvHandle converter("UTF-8", name.c_str());
        if (!converter.valid())
            return Error{ErrorKind::Unsupported, L"Unknown charset " + FromUtf8(name), {}};

        std::string utf8;
        std::string buffer(bytes.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0)
        {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t rc = ::iconv(converter.get(), &in, &inLeft, &out, &outLeft);
            utf8.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
            if (rc != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ: an invalid sequence; EINVAL: the input ends inside one.
            // Either way one byte becomes U+FFFD and conversion goes on after it.
            utf8.append(kReplacementUtf8);
            ++in;
            --inLeft;
            ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state (stateful charsets such as ISO-2022-JP).
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        if (::iconv(converter.get(), nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1))
            utf8.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
        return FromUtf8(utf8);
    }
}

#endif
