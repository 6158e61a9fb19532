/*
 * Tests the wrappers around OpenSSL: digests, AES in CBC mode, RSA and PKCS#12 stores, and the
 * fields taken from a certificate's subject. Fixed vectors check the digest and the cipher, while
 * RSA and the stores use generated test identities. Failures are expected as exceptions and mostly
 * compared by text. The expiry test also needs the sandbox's time zone and the fake clock, since
 * it compares moments given in UTC with local time.
 */
#include <gmock/gmock.h>
#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include "ekasa/client/certificate_subject.h"
#include "ekasa/client/crypto/aes_cbc.h"
#include "ekasa/client/crypto/digest.h"
#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/crypto/providers.h"
#include "ekasa/client/crypto/rsa.h"
#include "foundation/date_time.h"
#include "platform/code_page.h"
#include "simulators/ekasa/test_identity.h"
#include "support/fake_clock.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::OpenSSL {
namespace {

using test::failureOf;
using testing::StartsWith;

// Two digits make a byte, so "00010001" gives the four bytes 0, 1, 0, 1. A character that is no
// hex digit at the start of a pair makes `stoi` throw.
std::string fromHex(const std::string& digits)
{
    std::string bytes;
    for (std::size_t at = 0; at < digits.size(); at += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(at, 2), nullptr, 16));
    return bytes;
}

// Opens the store with the very password it was made with. A test that needs another password, or
// another encoding of it, has to construct `Pkcs12` itself.
Pkcs12 openStore(const sim::IdentityOptions& options = {})
{
    return {sim::makeTestIdentity(options).keyStore, options.password};
}

TEST(Sha256, GivesThePublishedDigestOfAbc)
{
    EXPECT_EQ(sha256Digest("abc"), fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // `sha256` gives the digest as base64 text, where `sha256Digest` gives its 32 raw bytes.
    EXPECT_EQ(sha256("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

// The vector is that of NIST SP 800-38A, F.2.5.
TEST(AesCbc, ContinuesOneChainInEachDirection)
{
    const std::string plain[] = {fromHex("6bc1bee22e409f96e93d7e117393172a"),
                                 fromHex("ae2d8a571e03ac9c9eb76fac45af8e51")};
    const std::string secret[] = {fromHex("f553c79a34da3cb5493954418e8de90d"),
                                  fromHex("9cfc4e967edb808d679f777bc6702c7d")};

    // Assigning over an empty cipher checks that the key and both chains move along with the
    // object.
    AesCbc cipher;
    cipher = AesCbc(fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
                    fromHex("000102030405060708090a0b0c0d0e0f"));
    // Block 1 comes out right only if the call for block 0 left its ciphertext as the next
    // chaining value. Since the calls alternate, decryption and encryption must each keep a chain
    // of their own.
    for (const int block : {0, 1}) {
        EXPECT_EQ(cipher.decrypt(secret[block]), plain[block]);
        EXPECT_EQ(cipher.encrypt(plain[block]), secret[block]);
    }
}

TEST(AesCbc, PadsOnlyWhenAskedAndRefusesWhatItCannotDo)
{
    const std::string key = randomKey();
    const std::string iv = randomIv();
    EXPECT_NE(key, randomKey());

    AesCbc cipher(key, iv);
    // Five bytes are padded to a block of 16 and restored to five.
    EXPECT_EQ(cipher.decrypt(cipher.encrypt("short", Padding::Pkcs7), Padding::Pkcs7), "short");
    // 33 is two blocks and one byte. Without padding the odd byte remains, which OpenSSL reports
    // only at the final step.
    EXPECT_EQ(failureOf([&] { cipher.encrypt(std::string(33, 'x')); }).text, "EVP_EncryptFinal_ex failed");
    EXPECT_EQ(failureOf([&] { cipher.decrypt(std::string(33, 'x')); }).text, "EVP_DecryptFinal_ex failed");
    EXPECT_EQ(failureOf([&] { AesCbc().encrypt(iv); }).text, "EVP_EncryptUpdate failed");
    // An IV has 16 bytes, too few for the 32 of the key.
    EXPECT_EQ(failureOf([&] { AesCbc(iv, iv); }).text, "error creating aes");
}

TEST(RsaPublicKey, EncryptsForTheOwnerOfTheNumbers)
{
    const Pkcs12 store = openStore();
    // Starting from null makes OpenSSL allocate the number, which the caller must then free; the
    // `Handle` below does so.
    BIGNUM* number = nullptr;
    ASSERT_TRUE(EVP_PKEY_get_bn_param(store.publicKey(), OSSL_PKEY_PARAM_RSA_N, &number));
    // One byte more than the 256 of a 2048-bit modulus. `BN_bn2binpad` fills the front with zero,
    // and the exponent has a leading zero byte too, so the key must accept both.
    std::string modulus(257, '\0');
    BN_bn2binpad(Handle<BIGNUM, BN_free>(number).get(), bufferOf(modulus), 257);

    const std::string secret = randomKey() + randomIv();
    const std::string encrypted = RsaPublicKey(fromHex("00010001"), modulus).encrypt(secret);
    ASSERT_EQ(encrypted.size(), 256U);

    const Handle<EVP_PKEY_CTX, EVP_PKEY_CTX_free> context(EVP_PKEY_CTX_new(store.privateKey(), nullptr));
    std::string decrypted(256, '\0');
    // Goes in as the room available and comes back as the length of the decrypted text, which is
    // shorter than the block of 256.
    std::size_t size = decrypted.size();
    EVP_PKEY_decrypt_init(context.get());
    ASSERT_EQ(EVP_PKEY_decrypt(context.get(), bufferOf(decrypted), &size, bytesOf(encrypted), encrypted.size()), 1);
    EXPECT_EQ(decrypted.substr(0, size), secret);

    EXPECT_THROW(RsaPublicKey(fromHex("00010001"), std::string(256, '\0')).encrypt(secret), OpenSSLException);
}

TEST(RsaKeyPair, OutlivesItsStoreAndSignsOnlyDigests)
{
    // The store is a temporary that is gone after this statement, so the pair must hold the key by
    // itself.
    const RsaKeyPair keys(openStore());
    EXPECT_EQ(keys.sign(sha256Digest("text")).size(), 256U);
    // Four bytes are not a SHA-256 digest. The caller has to hash first; `sign` does not do it.
    EXPECT_THAT(failureOf([&] { keys.sign("text"); }).text, StartsWith("Rsa signature has failed: "));
}

TEST(Pkcs12, TellsAMissingPasswordFromAWrongOne)
{
    const std::string bytes = sim::makeTestIdentity().keyStore;
    const auto refusalOf = [&](const char* password) -> std::pair<std::string, bool> {
        try {
            Pkcs12(bytes, password);
            // A store that opens without complaint gives an empty text, which matches neither
            // expectation below.
            return {};
        } catch (const X509PasswordException& error) {
            return {error.what(), error.passwordMissing()};
        }
    };
    EXPECT_THAT(refusalOf(""), testing::Pair("Zadajte heslo k EET certifikatu", true));
    EXPECT_THAT(refusalOf("Heslo"), testing::Pair("Heslo k EET certifikatu je nespravne", false));
}

TEST(Pkcs12, OpensOldUnprotectedAndSlovakStores)
{
    // Old stores use algorithms that OpenSSL 3 keeps in its legacy provider, which has to be
    // loaded first.
    EXPECT_NO_THROW(openStore({.legacyEncryption = true}));
    // A store without a password opens whatever password is offered.
    EXPECT_NO_THROW(Pkcs12(sim::makeTestIdentity({.password = ""}).keyStore, "ignored"));
    // The store is made with the UTF-8 password and opened with the same word in code page 1250,
    // so the constructor has to convert it.
    EXPECT_NO_THROW(Pkcs12(sim::makeTestIdentity({.password = "čučoriedka"}).keyStore, "čučoriedka"_cp1250));
    EXPECT_TRUE(loadProviders());
}

TEST(Pkcs12, RefusesOtherDataAndOtherKeys)
{
    EXPECT_EQ(failureOf([] { Pkcs12("-----BEGIN CERTIFICATE-----", ""); }).text, "Data nie sú typu pkcs"_cp1250);
    EXPECT_EQ(failureOf([] { Pkcs12({}, ""); }).text, "Data nie sú typu pkcs"_cp1250);
    // The store itself is readable here, but its key is an elliptic curve one and only RSA is
    // accepted.
    EXPECT_THROW(openStore({.keyType = sim::KeyType::Ec}), OpenSSLException);
}

/// X.509 gives its times in UTC: the certificate ends at its own moment, in winter and in summer alike, and shows it in
/// local time.
TEST(Pkcs12, EndsAtItsOwnMomentInWinterAndInSummer)
{
    const test::Sandbox sandbox;  // In Europe/Bratislava: one hour ahead of UTC in winter, two in summer.
    test::FakeClock clock;
    const std::tuple<const char*, const char*, std::string> ends[] = {
        {"2026-02-01T12:00:00Z", "2026-02-01T13:00:00", " Deň: 1 Mesiac: 2 Rok: 2026 Čas: 13:00:00"_cp1250},
        {"2026-07-01T12:00:00Z", "2026-07-01T14:00:00", " Deň: 1 Mesiac: 7 Rok: 2026 Čas: 14:00:00"_cp1250},
    };
    for (const auto& [utc, local, shown] : ends) {
        // `moment` reads local time: 13:00 in winter and 14:00 in summer both mean 12:00 UTC.
        const std::time_t end = test::moment(local);
        const Pkcs12 store = openStore({.notAfter = end});
        EXPECT_EQ(store.notAfter(), end) << utc;
        EXPECT_EQ(dateTimeText(store.notAfter()), shown) << utc;

        constexpr int kDay = 24 * 3600;
        // Offsets are seconds from the end, negative before it. 31 days are still valid and 30
        // days 18 hours, 30.75, are expiring. The end itself already counts as expired, and a day
        // later the count is -1.
        const std::tuple<int, double, ExpiryState> cases[] = {
            {-31 * kDay, 31, ExpiryState::Valid},
            {-30 * kDay - 18 * 3600, 30.75, ExpiryState::Expiring},
            {-1800, 1.0 / 48, ExpiryState::Expiring},  // Past the certificate's digits read as local time.
            {0, 0, ExpiryState::Expired},
            {kDay, -1, ExpiryState::Expired},
        };
        for (const auto& [fromEnd, days, state] : cases) {
            clock.set(local);
            clock.advance(std::chrono::seconds(fromEnd));
            EXPECT_DOUBLE_EQ(store.daysLeft(), days) << utc << " " << days;
            EXPECT_EQ(store.expiryState(), state) << utc << " " << days;
            // An expiring certificate is still valid; only the expired state makes it invalid.
            EXPECT_EQ(store.isValid(), state != ExpiryState::Expired) << utc << " " << days;
        }
    }
    EXPECT_EQ(openStore({}).notBefore(), test::moment("2020-01-01T01:00:00"));  // Midnight in UTC.
}

TEST(CertificateSubject, NamesTheRegisterAndTheIssuer)
{
    // Only the part of the tax number before the first space is kept, so "12345 X 678" gives
    // "12345".
    const auto fields = EKasa::certificateSubjectFields(openStore({.dic = "12345 X 678"}));
    EXPECT_THAT(fields, testing::FieldsAre("12345", "88820201234560001", "NTRSK-00000000", "e-Kasa test authority"));
}

}  // namespace
}  // namespace nolta::OpenSSL
