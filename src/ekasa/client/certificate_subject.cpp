/*
 * Picks the few subject and issuer entries that identify a register out of its certificate.
 */
#include "ekasa/client/certificate_subject.h"

#include <algorithm>

#include "foundation/text.h"

namespace nolta::EKasa {
namespace {

// Later runs are ignored: "AB 123 45" gives "123", and a text without digits gives an empty
// string.
std::string firstDigits(const std::string& text)
{
    const auto first = std::ranges::find_if(text, isDigit);
    return {first, std::find_if_not(first, text.end(), isDigit)};
}

}  // namespace

CertificateSubjectFields certificateSubjectFields(const OpenSSL::Pkcs12& keyStore)
{
    // These are non-const copies because operator[] inserts an empty string for an absent name.
    OpenSSL::NameList subject = keyStore.subject();
    OpenSSL::NameList issuer = keyStore.issuer();
    return {.commonNameDigits = firstDigits(subject["CN"]),
            .organizationUnit = subject["OU"],
            .issuerOrganizationIdentifier = issuer["organizationIdentifier"],
            .issuerCommonName = issuer["CN"]};
}

}  // namespace nolta::EKasa
