/*
 * Builds in memory the two XML texts and the PKCS#12 key store of a made-up cash register.
 * makeKeyStore has a certificate issued, packs it with its key and gives the DER bytes;
 * makeTestIdentity turns these into Base64 and fills the XML templates from the same options. The
 * cash register code ties the parts together: it is the organisational unit in the certificate,
 * the alias in the key store and in the authentication XML, and the code in the identity XML.
 */
#include "simulators/ekasa/test_identity.h"

#include <fmt/format.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include "simulators/tls/openssl_support.h"

namespace sim {
namespace {

// fmt fills the named fields, so a literal brace added here would have to be doubled. The values
// go in unescaped and must already be valid XML text.
constexpr std::string_view kIdentityXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<eu:IdentityData xmlns:eu="http://financnasprava.sk/ekasa/udaje/schema/v1">
  <eu:Dic>{dic}</eu:Dic>
  <eu:Ico>{ico}</eu:Ico>{icDphLine}
  <eu:CorporateBodyFullName>Žltý kôň s.r.o.</eu:CorporateBodyFullName>
  <eu:PhysicalAddress>
    <eu:Country>Slovenská republika</eu:Country>
    <eu:Municipality>Žilina</eu:Municipality>
    <eu:StreetName>Hlavná</eu:StreetName>
    <eu:BuildingNumber>12</eu:BuildingNumber>
    <eu:PropertyRegistrationNumber>345</eu:PropertyRegistrationNumber>
    <eu:DeliveryAddress><eu:PostalCode>01001</eu:PostalCode></eu:DeliveryAddress>
  </eu:PhysicalAddress>
  <eu:OrganizationUnit>
    <eu:OrganizationUnitName>Potraviny Ľubica</eu:OrganizationUnitName>
    <eu:CashRegisterCode>{code}</eu:CashRegisterCode>
    <eu:CashRegisterType>{type}</eu:CashRegisterType>
    <eu:Location>
      <eu:PhysicalAddress>
        <eu:Country>Slovenská republika</eu:Country>
        <eu:Municipality>Čadca</eu:Municipality>
        <eu:StreetName>Trhová</eu:StreetName>
        <eu:BuildingNumber>7</eu:BuildingNumber>
        <eu:DeliveryAddress><eu:PostalCode>02201</eu:PostalCode></eu:DeliveryAddress>
      </eu:PhysicalAddress>
    </eu:Location>
  </eu:OrganizationUnit>
</eu:IdentityData>
)";

constexpr std::string_view kAuthenticationXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<eu:AuthData xmlns:eu="http://financnasprava.sk/ekasa/udaje/schema/v1">
  <eu:KeyStoreType>PKCS12</eu:KeyStoreType>
  <eu:Data>{data}</eu:Data>
  <eu:CertificateAlias>{code}</eu:CertificateAlias>
</eu:AuthData>
)";

std::string identityXml(const IdentityOptions& options)
{
    // The element brings its own line break and indent, because its field stands at the end of the
    // Ico line: without VAT no blank line is left. With the default dic it holds SK2020123456.
    const std::string icDphLine = options.vatPayer ? fmt::format("\n  <eu:IcDph>SK{}</eu:IcDph>", options.dic) : "";
    return fmt::format(kIdentityXml, fmt::arg("dic", options.dic), fmt::arg("ico", options.ico),
                       fmt::arg("icDphLine", icDphLine), fmt::arg("code", options.cashRegisterCode),
                       fmt::arg("type", options.portable ? "PORTABLE" : "STANDARD"));
}

Credential issueCertificate(const IdentityOptions& options)
{
    return CertificateAuthority("e-Kasa test authority")
        .issue({.subject = {{"C", "SK"}, {"CN", "VATSK-" + options.dic}, {"OU", options.cashRegisterCode}},
                .keyType = options.keyType,
                .notAfter = options.notAfter});
}

std::string derOf(const PKCS12& store)
{
    // The first call has no buffer and only gives the length. The second moves its pointer past
    // what it wrote, so it gets a copy of the pointer.
    std::string bytes(static_cast<std::size_t>(i2d_PKCS12(&store, nullptr)), '\0');
    auto* cursor = reinterpret_cast<unsigned char*>(bytes.data());
    i2d_PKCS12(&store, &cursor);
    return bytes;
}

std::string makeKeyStore(const IdentityOptions& options)
{
    // RC2 is loaded into a library context of its own, or it would hide a product that forgets to load it.
    using Provider = Owned<OSSL_PROVIDER, OSSL_PROVIDER_unload>;
    const bool legacy = options.legacyEncryption;
    // The order of declarations matters: the providers are unloaded before their context is freed.
    // Without the legacy option all three stay null, and a null context means OpenSSL's default
    // one.
    const Owned<OSSL_LIB_CTX, OSSL_LIB_CTX_free> library(legacy ? OSSL_LIB_CTX_new() : nullptr);
    // Loading a provider by name stops OpenSSL from loading the default one by itself. Both are
    // needed: triple DES comes from the default provider, RC2 from the legacy one.
    const Provider defaultProvider(legacy ? OSSL_PROVIDER_load(library.get(), "default") : nullptr);
    const Provider legacyProvider(legacy ? OSSL_PROVIDER_load(library.get(), "legacy") : nullptr);

    const Credential credential = issueCertificate(options);
    // The key and certificate read from PEM live until this call ends, which is enough, as the
    // store holds encoded copies. NID_undef leaves the cipher to OpenSSL.
    const Owned<PKCS12, PKCS12_free> store(PKCS12_create_ex(
        options.password.c_str(), options.cashRegisterCode.c_str(), keyFromPem(credential.privateKeyPem).get(),
        certificateFromPem(credential.certificatePem).get(), nullptr,
        legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : NID_undef,
        legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : NID_undef, 0, 0, 0, library.get(), nullptr));
    requireSsl(store != nullptr, "make a key store");
    return derOf(*store);
}

}  // namespace

TestIdentity makeTestIdentity(const IdentityOptions& options)
{
    // Made only once: the salts are random, so a second store would differ, and the raw bytes, the
    // Base64 and the XML would no longer agree.
    const std::string keyStore = makeKeyStore(options);
    const std::string base64 = toBase64(keyStore);
    return {.identityXml = identityXml(options),
            .authenticationXml =
                fmt::format(kAuthenticationXml, fmt::arg("data", base64), fmt::arg("code", options.cashRegisterCode)),
            .keyStore = keyStore,
            .keyStoreBase64 = base64,
            .password = options.password,
            .cashRegisterCode = options.cashRegisterCode};
}

}  // namespace sim
