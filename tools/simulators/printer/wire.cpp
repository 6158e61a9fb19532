#include "simulators/printer/wire.h"

#include <algorithm>
#include <array>

namespace sim::wire {
namespace {

constexpr std::array<std::uint32_t, 256> kCrc32Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = byte;
        for (int bit = 0; bit < 8; ++bit)
            table[byte] = (table[byte] >> 1) ^ (table[byte] & 1 ? 0xEDB88320 : 0);
    }
    return table;
}();

}  // namespace

std::string bigEndian(std::uint64_t value, std::size_t size)
{
    std::string bytes(size, '\0');
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, value >>= 8)
        *byte = static_cast<char>(value & 0xFF);
    return bytes;
}

std::string littleEndian32(std::uint64_t value)
{
    std::string bytes = bigEndian(value, 4);
    std::ranges::reverse(bytes);
    return bytes;
}

std::uint32_t fromBigEndian(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (const char byte : bytes)
        value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

std::uint32_t fromLittleEndian(std::string_view bytes)
{
    return fromBigEndian(std::string(bytes.rbegin(), bytes.rend()));
}

std::uint16_t crc16(std::string_view bytes)
{
    unsigned crc = 0;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc << 1) ^ (crc & 0x8000 ? 0x1021 : 0);
    }
    return static_cast<std::uint16_t>(crc);
}

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes)
        crc = (crc >> 8) ^ kCrc32Table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF];
    return ~crc;
}

std::string field(std::string_view text, std::size_t size)
{
    std::string bytes(text);
    bytes.resize(size, '\0');
    return bytes;
}

}  // namespace sim::wire
