#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nolta {

// Each reads the first bytes of its argument, and gives 0 when there are too few. Without "BE": lowest byte first.
std::uint32_t bytesToUInt32(std::string_view bytes);
std::uint16_t bytesToUInt16BE(std::string_view bytes);
std::uint32_t bytesToUInt32BE(std::string_view bytes);
std::uint64_t bytesToUInt64BE(std::string_view bytes);

std::string uint32ToBytes(std::uint32_t value);
std::string uint16ToBytesBE(std::uint16_t value);
std::string uint32ToBytesBE(std::uint32_t value);

/// The bytes of a list such as "0x1B,0x70,0x30". An item that is no number gives a zero byte.
std::string parseHexByteList(std::string_view list);

}  // namespace nolta
