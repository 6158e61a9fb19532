#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace sim {

template <auto free>
struct FreeWith {
    template <typename T>
    void operator()(T* object) const
    {
        free(object);
    }
};

/// An object of a C library together with the function that frees it.
template <typename T, auto free>
using Owned = std::unique_ptr<T, FreeWith<free>>;

using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Certificate = Owned<X509, X509_free>;

/// Throws std::runtime_error, with OpenSSL's reason, unless the step succeeded.
void requireSsl(bool succeeded, std::string_view step);

inline const unsigned char* asBytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string toBase64(std::string_view bytes);
/// Empty for text that is not base64.
std::string fromBase64(std::string_view text);
std::string digestOf(std::string_view data, const EVP_MD* algorithm);

std::string toPem(const X509& certificate);
std::string toPem(const EVP_PKEY& privateKey);
Certificate certificateFromPem(std::string_view pem);
Key keyFromPem(std::string_view pem);

}  // namespace sim
