/*
 * Makes X.509 certificates in memory and hands them out as PEM. The constructor creates a key and
 * a certificate signed with that same key, and issue() signs further certificates with it. Both
 * take the same path: make a key, fill in an unsigned certificate, add extensions, then sign.
 * Signing comes last because the signature covers everything set before it.
 */
#include "simulators/tls/certificate_authority.h"

#include <atomic>
#include <cstdint>

#include <openssl/ec.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include "simulators/tls/openssl_support.h"

namespace sim {
namespace {

constexpr std::size_t kRsaBits = 2048;

std::string pemOfNewKey(const Key& key)
{
    // Key generation gives null on failure, which must be caught before the dereference.
    requireSsl(key != nullptr, "generate a key");
    return toPem(*key);
}

std::string privateKeyPem(KeyType type)
{
    if (type == KeyType::Ec)
        return pemOfNewKey(Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")));
    // Initialised once, even when several threads arrive together. All RSA credentials of the
    // process therefore share one key, while each EC call makes a new one.
    static const std::string rsaKey = pemOfNewKey(Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", kRsaBits)));
    return rsaKey;
}

void addExtension(X509& certificate, int nid, const std::string& value)
{
    // X509_add_ext stores a copy, so this one is freed here.
    const Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, nullptr, nid, value.c_str()));
    requireSsl(extension && X509_add_ext(&certificate, extension.get(), -1), "add a certificate extension");
}

void setSubject(X509& certificate, const DistinguishedName& subject)
{
    for (const auto& [attribute, value] : subject) {
        // The -1 and 0 append each attribute as a new entry at the end, which keeps the order of
        // the subject.
        requireSsl(X509_NAME_add_entry_by_txt(X509_get_subject_name(&certificate), attribute.c_str(), MBSTRING_UTF8,
                                              asBytes(value), static_cast<int>(value.size()), -1, 0),
                   "name a certificate");
    }
}

Certificate unsignedCertificate(const CertificateOrder& order, const std::string& keyPem)
{
    // Shared by all authorities in the process, so no two certificates get the same serial number,
    // even from different threads. The first gets 1.
    static std::atomic<std::uint64_t> lastSerial = 0;

    Certificate certificate(X509_new());
    X509_set_version(certificate.get(), X509_VERSION_3);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), ++lastSerial);
    ASN1_TIME_set(X509_getm_notBefore(certificate.get()), order.notBefore);
    ASN1_TIME_set(X509_getm_notAfter(certificate.get()), order.notAfter);
    // Only the public half ends up in the certificate, though the PEM holds the private key.
    X509_set_pubkey(certificate.get(), keyFromPem(keyPem).get());
    setSubject(*certificate, order.subject);
    if (!order.alternativeNames.empty())
        addExtension(*certificate, NID_subject_alt_name, order.alternativeNames);
    return certificate;
}

std::string signedPem(X509& certificate, const X509& issuer, const std::string& issuerKeyPem)
{
    // The issuer's name must be in place before signing. For the authority's own certificate both
    // arguments are the same object, so issuer and subject match.
    X509_set_issuer_name(&certificate, X509_get_subject_name(&issuer));
    requireSsl(X509_sign(&certificate, keyFromPem(issuerKeyPem).get(), EVP_sha256()) > 0, "sign a certificate");
    return toPem(certificate);
}

}  // namespace

CertificateAuthority::CertificateAuthority(const std::string& commonName)
{
    own_.privateKeyPem = privateKeyPem(KeyType::Ec);
    const Certificate certificate = unsignedCertificate(
        {.subject = {{"organizationIdentifier", "NTRSK-00000000"}, {"CN", commonName}}}, own_.privateKeyPem);
    // Clients accept a certificate as an issuer only if it is marked as a CA.
    addExtension(*certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(*certificate, NID_key_usage, "critical,keyCertSign");
    own_.certificatePem = signedPem(*certificate, *certificate, own_.privateKeyPem);
}

Credential CertificateAuthority::issue(const CertificateOrder& order) const
{
    const std::string keyPem = privateKeyPem(order.keyType);
    const Certificate certificate = unsignedCertificate(order, keyPem);
    return {signedPem(*certificate, *certificateFromPem(own_.certificatePem), own_.privateKeyPem), keyPem};
}

Credential CertificateAuthority::issueForLoopback() const
{
    return issue({.subject = {{"CN", "localhost"}}, .alternativeNames = "DNS:localhost,IP:127.0.0.1"});
}

}  // namespace sim
