#pragma once

#include <string>

#include "ekasa/client/crypto/pkcs12.h"

namespace nolta::EKasa {

/// What an eKasa certificate says about the register and about its issuer. What it does not say is empty.
struct CertificateSubjectFields {
    std::string commonNameDigits;  ///< The first run of digits in the subject's common name.
    std::string organizationUnit;  ///< The cash register code.
    std::string issuerOrganizationIdentifier;
    std::string issuerCommonName;
};

CertificateSubjectFields certificateSubjectFields(const OpenSSL::Pkcs12& keyStore);

}  // namespace nolta::EKasa
