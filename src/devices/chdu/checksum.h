#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nolta::CHDU {

inline constexpr std::size_t kCrc16Size = 2;

/// CRC-16/XMODEM, which guards request headers and the data that travels in the clear.
std::uint16_t crc16(std::string_view bytes);

/// The CRC-32 of IEEE 802.3, which guards the vault's chunks. Start from 0, or continue from an earlier result.
std::uint32_t crc32(std::uint32_t running, std::string_view bytes);

}  // namespace nolta::CHDU
