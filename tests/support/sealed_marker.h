#pragma once

#include <string>
#include <string_view>

#include <openssl/evp.h>

namespace nolta::test {

/// The crash marker's text with a first line that the program accepts as its checksum: the SHA-256 of the rest, in
/// base64. A first line that is a checksum already is replaced. Lets a test alter a marker as only the till could.
inline std::string sealedMarker(std::string_view marker)
{
    if (marker.starts_with("checksum="))
        marker.remove_prefix(marker.find('\n') + 1);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(marker.data(), marker.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[4 * EVP_MAX_MD_SIZE];
    const int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "checksum=" + std::string(reinterpret_cast<const char*>(encoded), size) + "\n" + std::string(marker);
}

}  // namespace nolta::test
