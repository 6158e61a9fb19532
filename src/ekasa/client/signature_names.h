#pragma once

// The identifiers that W3C and OASIS publish for signed SOAP messages.
namespace nolta::EKasa {

inline constexpr char kSecurityNamespace[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr char kUtilityNamespace[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr char kBase64Encoding[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
inline constexpr char kX509Token[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";

inline constexpr char kSignatureNamespace[] = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr char kExclusiveCanonicalization[] = "http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr char kRsaSha256Signature[] = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
inline constexpr char kSha256Digest[] = "http://www.w3.org/2001/04/xmlenc#sha256";

/// Names the signed body. It is also how a request is told from an answer in the CHDU.
inline constexpr char kBodyId[] = "id-TheBodyId";

}  // namespace nolta::EKasa
