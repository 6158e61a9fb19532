#pragma once

#include <ctime>
#include <string>

#include "simulators/tls/certificate_authority.h"

namespace sim {

struct IdentityOptions {
    bool vatPayer = true;
    bool portable = false;
    std::string dic = "2020123456";
    std::string ico = "36123456";
    std::string cashRegisterCode = "88820201234560001";
    /// In UTF-8; empty for a key store that needs none.
    std::string password = "heslo";
    std::time_t notAfter = CertificateOrder{}.notAfter;
    /// Encrypts the key store as older ones are: with 40-bit RC2 and triple DES.
    bool legacyEncryption = false;
    KeyType keyType = KeyType::Rsa;
};

/// All that the tax authority would issue to a made-up shop, "Potraviny Ľubica" of "Žltý kôň s.r.o.".
struct TestIdentity {
    std::string identityXml;
    std::string authenticationXml;
    std::string keyStore;  ///< The PKCS#12 bytes.
    std::string keyStoreBase64;
    std::string password;
    std::string cashRegisterCode;
};

TestIdentity makeTestIdentity(const IdentityOptions& options = {});

}  // namespace sim
