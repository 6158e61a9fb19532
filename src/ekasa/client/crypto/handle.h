#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <openssl/types.h>

namespace nolta::OpenSSL {

/// Pairs each kind of OpenSSL object with the function that frees it.
struct Free {
    void operator()(BIGNUM* number) const;
    void operator()(EVP_CIPHER_CTX* context) const;
    void operator()(EVP_PKEY* key) const;
    void operator()(EVP_PKEY_CTX* context) const;
    void operator()(OSSL_PARAM* parameters) const;
    void operator()(OSSL_PARAM_BLD* builder) const;
    void operator()(OSSL_PROVIDER* provider) const;
    void operator()(X509* certificate) const;
};

template <typename T>
using Handle = std::unique_ptr<T, Free>;

/// A byte string as OpenSSL wants to see it.
inline const unsigned char* bytesOf(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

inline unsigned char* bufferOf(std::string& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

}  // namespace nolta::OpenSSL
