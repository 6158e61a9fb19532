/*
 * Opens a PKCS#12 key store and answers questions about the certificate and key in it. The
 * constructor finds the working password, parses the store and either ends up holding both objects
 * or throws, so the other methods use them without null checks. Names, dates and the base64 form
 * are read from the certificate anew on each call; the expiry methods all build on notAfter().
 */
#include "ekasa/client/crypto/pkcs12.h"

#include <openssl/pkcs12.h>

#include "ekasa/client/crypto/providers.h"
#include "foundation/base64.h"
#include "foundation/text.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/code_page.h"

namespace nolta::OpenSSL {
namespace {

constexpr std::time_t kUnknownTime = -1;
constexpr double kSecondsPerDay = 86400;
constexpr double kExpiryWarningDays = 31;

void freeMemory(unsigned char* memory)
{
    OPENSSL_free(memory);
}

/// Takes over the bytes that an OpenSSL call allocated. A negative size is that call's failure.
std::string takeBytes(unsigned char* memory, int size)
{
    // Owning the memory before the copy frees it even when the string's allocation throws.
    const Handle<unsigned char, freeMemory> owner(memory);
    return size > 0 ? std::string(memory, memory + size) : std::string();
}

bool opensWith(PKCS12& store, const char* password)
{
    // Length -1 makes OpenSSL measure the string. An empty password and a null one are different
    // keys in PKCS#12, hence the separate null case.
    return PKCS12_verify_mac(&store, password, password ? -1 : 0) == 1;
}

/// The password that opens the store, in the UTF-8 that OpenSSL takes it in.
std::string passwordFor(PKCS12& store, std::string_view given)
{
    // One empty result serves both cases, since PKCS12_parse itself tries null and empty when
    // given an empty password.
    if (opensWith(store, "") || opensWith(store, nullptr))
        return "";
    // The password goes to OpenSSL as a C string, so it ends at the first NUL; without one, find()
    // gives npos and the whole text is kept.
    std::string password = cp1250ToUtf8(given.substr(0, given.find('\0')));
    if (password.empty())
        throw X509PasswordException("Zadajte heslo k EET certifikatu", true);
    // Checking the MAC before parsing tells a wrong password apart from a store that is damaged in
    // other ways.
    if (!opensWith(store, password.c_str()))
        throw X509PasswordException("Heslo k EET certifikatu je nespravne", false);
    return password;
}

std::string asn1StringToUtf8(const ASN1_STRING* text)
{
    unsigned char* utf8 = nullptr;
    const int size = ASN1_STRING_to_UTF8(&utf8, text);
    return takeBytes(utf8, size);
}

NameList entriesOf(const X509_NAME* name)
{
    NameList entries;
    for (int index = 0; index < X509_NAME_entry_count(name); ++index) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
        const char* shortName = OBJ_nid2sn(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)));
        // Assignment makes a later entry replace an earlier one with the same short name.
        entries[shortName] = asn1StringToUtf8(X509_NAME_ENTRY_get_data(entry));
    }
    return entries;
}

// A UTCTime year of 55 arrives as 1955 (tm_year 55) and is moved to 2055 (tm_year 155). A
// GeneralizedTime carries four digits and keeps its year.
std::time_t parseAsn1Time(const ASN1_TIME* time)
{
    std::tm fields{};
    if (ASN1_TIME_to_tm(time, &fields) != 1)
        return kUnknownTime;
    // Two-digit years run from 1970 to 2069 here, not from 1950 as in RFC 5280.
    if (ASN1_STRING_type(time) == V_ASN1_UTCTIME && fields.tm_year < 70)
        fields.tm_year += 100;
    return platform::fromUtcTime(fields);  // X.509 gives its times in UTC.
}

}  // namespace

Pkcs12::Pkcs12(std::string_view bytes, std::string_view password)
{
    // Must come before any work on the store, as older stores use ciphers that OpenSSL 3 keeps in
    // its legacy provider.
    loadProviders();
    // d2i_PKCS12 advances the pointer that it is given, so it gets a separate variable.
    const unsigned char* cursor = bytesOf(bytes);
    const Handle<PKCS12, PKCS12_free> store(d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size())));
    if (!store)
        throw OpenSSLException("Data nie sú typu pkcs"_cp1250);

    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    // Success is judged by the two pointers below, not by the return value. passwordFor() may
    // throw, but it runs before anything is allocated for them.
    PKCS12_parse(store.get(), passwordFor(*store, password).c_str(), &key, &certificate, nullptr);
    // Both objects get their owner before the checks, so whichever one was delivered is freed when
    // a check throws.
    privateKey_.reset(key);
    certificate_.reset(certificate);
    if (!certificate_ || !privateKey_)
        throw OpenSSLException("P12 could not be loaded");
    if (!EVP_PKEY_is_a(key, "RSA"))
        throw OpenSSLException("P12 could not be loaded: its key is not an RSA key");
}

EVP_PKEY* Pkcs12::publicKey() const
{
    return X509_get0_pubkey(certificate_.get());
}

NameList Pkcs12::subject() const
{
    return entriesOf(X509_get_subject_name(certificate_.get()));
}

NameList Pkcs12::issuer() const
{
    return entriesOf(X509_get_issuer_name(certificate_.get()));
}

std::time_t Pkcs12::notBefore() const
{
    return parseAsn1Time(X509_get0_notBefore(certificate_.get()));
}

std::time_t Pkcs12::notAfter() const
{
    return parseAsn1Time(X509_get0_notAfter(certificate_.get()));
}

double Pkcs12::daysLeft() const
{
    const std::time_t end = notAfter();
    // An unknown end date yields 0 days, which expiryState() reports as Expired and isValid() as
    // false.
    return end == kUnknownTime ? 0 : std::difftime(end, platform::currentTime()) / kSecondsPerDay;
}

ExpiryState Pkcs12::expiryState() const
{
    const double days = daysLeft();
    if (days <= 0)
        return ExpiryState::Expired;
    // Half a day left gives Expiring; exactly 31 days gives Valid.
    return days < kExpiryWarningDays ? ExpiryState::Expiring : ExpiryState::Valid;
}

std::string Pkcs12::certificateBase64() const
{
    // A null pointer asks i2d_X509 to allocate the buffer, which takeBytes() then frees.
    unsigned char* der = nullptr;
    const int size = i2d_X509(certificate_.get(), &der);
    return base64Encode(takeBytes(der, size));
}

}  // namespace nolta::OpenSSL
