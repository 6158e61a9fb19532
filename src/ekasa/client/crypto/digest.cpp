/*
 * Computes SHA-256 in one call and builds the base64 form on the raw digest, so a failure in
 * either surfaces as the same OpenSSLException.
 */
#include "ekasa/client/crypto/digest.h"

#include <openssl/sha.h>

#include "ekasa/client/crypto/handle.h"
#include "ekasa/client/crypto/openssl_error.h"
#include "foundation/base64.h"

namespace nolta::OpenSSL {

std::string sha256Digest(std::string_view data)
{
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    if (!SHA256(bytesOf(data), data.size(), bufferOf(digest)))
        throw OpenSSLException("SHA256 failed");
    return digest;
}

std::string sha256(std::string_view data)
{
    return base64Encode(sha256Digest(data));
}

}  // namespace nolta::OpenSSL
