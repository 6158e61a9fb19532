/*
 * Converts integers to and from byte strings in either byte order, and reads lists of hexadecimal
 * bytes. Everything that reads a number goes through bigEndian, and little-endian input is
 * reversed first.
 */
#include "foundation/bytes.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/text.h"

namespace nolta {
namespace {

template <typename Number>
Number bigEndian(std::string_view bytes)
{
    // Too short an input gives 0, which the caller cannot tell from a real zero. Bytes beyond the
    // number's size are ignored.
    if (bytes.size() < sizeof(Number))
        return 0;
    Number value = 0;
    for (const unsigned char byte : bytes.substr(0, sizeof(Number)))
        value = static_cast<Number>(value << 8 | byte);
    return value;
}

}  // namespace

std::uint32_t bytesToUInt32(std::string_view bytes)
{
    // Cut to four bytes before reversing, or a longer input would be read from its far end. The
    // bytes 01 02 03 04 give 0x04030201.
    std::string reversed(bytes.substr(0, sizeof(std::uint32_t)));
    std::ranges::reverse(reversed);
    return bytesToUInt32BE(reversed);
}

std::uint16_t bytesToUInt16BE(std::string_view bytes)
{
    return bigEndian<std::uint16_t>(bytes);
}

std::uint32_t bytesToUInt32BE(std::string_view bytes)
{
    return bigEndian<std::uint32_t>(bytes);
}

std::uint64_t bytesToUInt64BE(std::string_view bytes)
{
    return bigEndian<std::uint64_t>(bytes);
}

std::string uint32ToBytes(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

std::string uint16ToBytesBE(std::uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string uint32ToBytesBE(std::uint32_t value)
{
    const std::string bytes = uint32ToBytes(value);
    return {bytes.rbegin(), bytes.rend()};
}

std::string parseHexByteList(std::string_view list)
{
    std::string bytes;
    // "1B,40" gives the bytes 0x1B and 0x40. An item that is no hexadecimal number becomes a zero
    // byte. The copy into a string supplies the terminator that strtol needs.
    for (const std::string_view item : split(list, ','))
        bytes += static_cast<char>(std::strtol(std::string(item).c_str(), nullptr, 16));
    return bytes;
}

}  // namespace nolta
