#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nolta::qm3100::dal {

/// The byte that the first two characters spell in hexadecimal, in either case; nothing when they are no such digits.
std::optional<char> leadingHexByte(std::string_view text);

/// Turns a configured header or footer into printer bytes: "0x1B" is one byte, and a comma right after it is dropped;
/// the text around it goes from code page 1250 to 852.
std::string parseHexEscapes(std::string_view text);

/// Replaces every '~' and two hexadecimal digits, of either case, by that byte.
std::string decodeHexEscapes(std::string_view text);

}  // namespace nolta::qm3100::dal
