/*
 * Turns a password into Base64 text and back, by adding the bytes of a key and subtracting them
 * again.
 */
#include "settings/stored_secret.h"

#include "foundation/base64.h"
#include "foundation/bytes.h"
#include "foundation/numbers.h"

namespace nolta {
namespace {

std::string keyTable(std::string_view key)
{
    return parseHexByteList(key.empty() ? kDefaultSecretKey : key);
}

}  // namespace

std::string encodeStoredSecret(std::string_view secret, std::string_view key)
{
    const std::string table = keyTable(key);
    std::string bytes;
    // The key starts again when the secret is longer. A secret of 3 characters becomes 6 bytes,
    // which are 8 characters of Base64.
    for (std::size_t i = 0; i < secret.size(); ++i) {
        bytes += static_cast<char>(secret[i] + table[i % table.size()]);
        bytes += static_cast<char>(randomInRange(0, 255));
    }
    return base64Encode(bytes);
}

std::string decodeStoredSecret(std::string_view stored, std::string_view key)
{
    const std::string table = keyTable(key);
    const std::string bytes = base64Decode(stored);
    std::string secret;
    // The secret lies at the even positions, and the random bytes between them are skipped: 6
    // bytes give 3 characters.
    for (std::size_t i = 0; 2 * i < bytes.size(); ++i)
        secret += static_cast<char>(bytes[2 * i] - table[i % table.size()]);
    return secret;
}

}  // namespace nolta
