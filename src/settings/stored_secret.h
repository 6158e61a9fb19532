#pragma once

#include <string>
#include <string_view>

// The form in which "config.ini" holds a password. It keeps it from a casual glance; what protects it is the file's
// permissions. `key` is a list for `parseHexByteList`, and an empty one stands for the default.

namespace nolta {

inline constexpr char kDefaultSecretKey[] = "0x4B,0x1D,0x72,0xA6,0x39,0xC4,0x58,0x8F";

/// Base64 of each character, shifted by the key and followed by a random byte.
std::string encodeStoredSecret(std::string_view secret, std::string_view key);

std::string decodeStoredSecret(std::string_view stored, std::string_view key);

}  // namespace nolta
