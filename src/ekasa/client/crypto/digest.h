#pragma once

#include <string>
#include <string_view>

namespace nolta::OpenSSL {

/// The 32 bytes of the SHA-256 digest.
std::string sha256Digest(std::string_view data);

/// The SHA-256 digest as 44 characters of base64: the form of XML digest values and of stored password hashes.
std::string sha256(std::string_view data);

}  // namespace nolta::OpenSSL
