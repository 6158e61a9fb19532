#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The bytes, number forms and checksums of the printers' protocols, written apart from the product's so that each
/// checks the other.
namespace sim::wire {

constexpr char kEtx = '\x03';
constexpr char kAck = '\x06';
constexpr char kDc1 = '\x11';
constexpr char kDc2 = '\x12';
constexpr char kNak = '\x15';
constexpr char kEsc = '\x1B';
constexpr char kGs = '\x1D';

std::string bigEndian(std::uint64_t value, std::size_t size);
std::string littleEndian32(std::uint64_t value);
std::uint32_t fromBigEndian(std::string_view bytes);
std::uint32_t fromLittleEndian(std::string_view bytes);

/// CRC-16/XMODEM.
std::uint16_t crc16(std::string_view bytes);
/// The CRC-32 of IEEE 802.3.
std::uint32_t crc32(std::string_view bytes);

/// Cut to `size`, or filled up with NULs.
std::string field(std::string_view text, std::size_t size);

}  // namespace sim::wire
