#pragma once

#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "ekasa/client/crypto/handle.h"
#include "ekasa/client/crypto/openssl_error.h"

namespace nolta::OpenSSL {

class Pkcs12;

/// The key of a key store, for signing. It may outlive the store.
class RsaKeyPair {
public:
    explicit RsaKeyPair(const Pkcs12& keyStore);

    /// The PKCS#1 v1.5 signature of a 32-byte SHA-256 digest. Throws OpenSSLException.
    std::string sign(std::string_view digest) const;

private:
    Handle<EVP_PKEY, EVP_PKEY_free> key_;
};

/// A peer's public key, for sending it a secret.
class RsaPublicKey {
public:
    /// Takes two unsigned big-endian numbers. Throws OpenSSLException when no key can be built from them.
    RsaPublicKey(std::string_view exponent, std::string_view modulus);

    /// Encrypts with PKCS#1 v1.5 padding; the result is as long as the modulus without its leading zeros.
    /// Throws OpenSSLException.
    std::string encrypt(std::string_view secret) const;

private:
    Handle<EVP_PKEY, EVP_PKEY_free> key_;
};

}  // namespace nolta::OpenSSL
