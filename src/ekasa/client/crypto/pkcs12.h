#pragma once

#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include <openssl/x509.h>

#include "ekasa/client/crypto/handle.h"
#include "ekasa/client/crypto/openssl_error.h"

namespace nolta::OpenSSL {

enum class ExpiryState {
    Valid = 0,
    Expiring = 1,  ///< Fewer than 31 days are left.
    Expired = 2,
};

/// The attributes of a certificate name by their short names ("CN", "OU"), in UTF-8. Of a repeated one, the last.
using NameList = std::map<std::string, std::string>;

/// The cash register's key store: its certificate and its private RSA key.
class Pkcs12 {
public:
    /// Opens the DER bytes; a store that needs no password ignores the given one.
    /// Throws X509PasswordException for a missing or wrong password, and OpenSSLException for anything else.
    Pkcs12(std::string_view bytes, std::string_view password);

    /// Both keys stay owned by the store.
    EVP_PKEY* privateKey() const { return privateKey_.get(); }
    EVP_PKEY* publicKey() const;

    NameList subject() const;
    NameList issuer() const;

    /// The moments that the certificate gives in UTC. A date that does not convert is -1.
    std::time_t notBefore() const;
    std::time_t notAfter() const;

    /// Days from now to notAfter(), with their fraction; 0 when that date is not known.
    double daysLeft() const;
    bool isValid() const { return daysLeft() > 0; }
    ExpiryState expiryState() const;

    /// The DER certificate as one line of base64.
    std::string certificateBase64() const;

private:
    Handle<X509, X509_free> certificate_;
    Handle<EVP_PKEY, EVP_PKEY_free> privateKey_;
};

}  // namespace nolta::OpenSSL
