#pragma once

#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "ekasa/client/crypto/handle.h"
#include "ekasa/client/crypto/openssl_error.h"

namespace nolta::OpenSSL {

/// 32 bytes from the system's secure generator.
std::string randomKey();

/// 16 bytes from the system's secure generator.
std::string randomIv();

enum class Padding { None, Pkcs7 };

/// AES-256-CBC as one continuous chain in each direction: the IV applies to the first call only.
/// Every failure is an OpenSSLException.
class AesCbc {
public:
    /// A cipher without a key, which refuses all work until a keyed one is moved into it.
    AesCbc();
    /// Takes 32 bytes of key and 16 of IV.
    AesCbc(std::string_view key, std::string_view iv);

    /// Without padding the input must be a whole number of 16-byte blocks.
    std::string encrypt(std::string_view input, Padding padding = Padding::None);
    std::string decrypt(std::string_view input, Padding padding = Padding::None);

private:
    Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> encryption_;
    Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> decryption_;
};

}  // namespace nolta::OpenSSL
