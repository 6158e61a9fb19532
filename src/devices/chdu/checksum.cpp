/*
 * Computes two checksums over raw bytes, one bit at a time for 16 bits and one byte at a time
 * through a table for 32 bits.
 */
#include "devices/chdu/checksum.h"

#include <array>

namespace nolta::CHDU {

namespace {

constexpr std::uint16_t kCrc16Polynomial = 0x1021;
constexpr std::uint32_t kCrc32ReflectedPolynomial = 0xEDB88320;

// Entry i is what remains of i after eight shifts, worked out at compile time, so crc32 needs one
// lookup per byte.
constexpr auto kCrc32Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? kCrc32ReflectedPolynomial : 0);
        table[byte] = crc;
    }
    return table;
}();

}  // namespace

std::uint16_t crc16(std::string_view bytes)
{
    std::uint16_t crc = 0;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc << 1) ^ ((crc & 0x8000) != 0 ? kCrc16Polynomial : 0));
    }
    return crc;
}

std::uint32_t crc32(std::uint32_t running, std::string_view bytes)
{
    // Undoes the closing inversion of the earlier call, so a text given in pieces ends with the
    // checksum of the whole. A start of 0 becomes all ones.
    std::uint32_t crc = ~running;
    for (const char byte : bytes)
        crc = kCrc32Table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace nolta::CHDU
