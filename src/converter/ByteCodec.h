#pragma once
// Little-endian encoding of the fixed-width numbers and length-prefixed
// strings that IP documents and their state files are made of. The byte
// order is explicit so that files move between platforms unchanged.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace HtmlToIp::detail
{
    class ByteWriter
    {
    public:
        void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
        void U16(std::uint16_t v) { Fixed(v, 2); }
        void U32(std::uint32_t v) { Fixed(v, 4); }
        void U64(std::uint64_t v) { Fixed(v, 8); }
        void F64(double v)
        {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            U64(bits);
        }
        // u32 byte count, then the bytes.
        void Bytes(std::string_view data)
        {
            U32(static_cast<std::uint32_t>(data.size()));
            bytes.append(data);
        }
        void Raw(std::string_view data) { bytes.append(data); }
        // Overwrites a u32 written earlier at offset (for lengths known later).
        void PatchU32(std::size_t offset, std::uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        std::size_t Size() const { return bytes.size(); }

        std::string bytes;

    private:
        void Fixed(std::uint64_t v, int width)
        {
            for (int i = 0; i < width; ++i)
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };

    // Reads what ByteWriter wrote. Reading past the end sets failed and gives
    // zeros / empty data from then on, so decoders check ok() once at the end.
    class ByteReader
    {
    public:
        explicit ByteReader(std::string_view data) : data(data) {}

        std::uint8_t U8() { return static_cast<std::uint8_t>(Fixed(1)); }
        std::uint16_t U16() { return static_cast<std::uint16_t>(Fixed(2)); }
        std::uint32_t U32() { return static_cast<std::uint32_t>(Fixed(4)); }
        std::uint64_t U64() { return Fixed(8); }
        double F64()
        {
            const std::uint64_t bits = U64();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        std::string_view Bytes()
        {
            const std::uint32_t n = U32();
            return Raw(n);
        }
        std::string_view Raw(std::size_t n)
        {
            if (failed || data.size() - pos < n)
            {
                failed = true;
                return {};
            }
            std::string_view out = data.substr(pos, n);
            pos += n;
            return out;
        }
        std::size_t Remaining() const { return failed ? 0 : data.size() - pos; }
        bool AtEnd() const { return !failed && pos == data.size(); }
        bool ok() const { return !failed; }
        void Fail() { failed = true; }

    private:
        std::uint64_t Fixed(int width)
        {
            if (failed || data.size() - pos < static_cast<std::size_t>(width))
            {
                failed = true;
                return 0;
            }
            std::uint64_t v = 0;
            for (int i = 0; i < width; ++i)
                v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[pos + i])) << (8 * i);
            pos += static_cast<std::size_t>(width);
            return v;
        }

        std::string_view data;
        std::size_t pos = 0;
        bool failed = false;
    };
}
