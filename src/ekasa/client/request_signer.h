#pragma once

#include <string>

#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/crypto/rsa.h"
#include "ekasa/client/envelope.h"

namespace nolta::EKasa {

/// The text that the PKP signs: DIČ|code|type|number|date|amount. It is read from the request itself, so that it
/// cannot differ from what the server will see.
std::string pkpInput(const Envelope& receiptRequest);

/// Puts the register's signatures on a request. Both operations replace what an earlier signing left there, and
/// throw OpenSSLException when RSA fails.
class RequestSigner {
public:
    explicit RequestSigner(const OpenSSL::Pkcs12& keyStore);

    /// Writes the PKP and OKP of a receipt request whose data is complete. Any other message is left alone.
    void writeValidationCode(Envelope& request) const;
    /// Writes the certificate and the XML signature. This comes last: any later change to the body breaks it.
    void signEnvelope(Envelope& request) const;

private:
    std::string sign(std::string_view text) const;

    OpenSSL::RsaKeyPair keys_;
    std::string certificate_;
};

}  // namespace nolta::EKasa
