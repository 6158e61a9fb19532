/*
 * Signs digests with a key store's private key and encrypts secrets for a peer whose key arrives
 * as two raw numbers. The numbers become BIGNUMs, then a parameter list, from which OpenSSL builds
 * the key. Signing and encrypting both size a buffer from the key, then set up a context for that
 * one call; the first step to fail ends the chain and becomes an OpenSSLException.
 */
#include "ekasa/client/crypto/rsa.h"

#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include "ekasa/client/crypto/pkcs12.h"

namespace nolta::OpenSSL {
namespace {

using KeyContext = Handle<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using Number = Handle<BIGNUM, BN_free>;
using Parameters = Handle<OSSL_PARAM, OSSL_PARAM_free>;

// Reads the newest entry of the thread's OpenSSL error queue and leaves it there, so call it
// before another OpenSSL call can add one.
OpenSSLException failureOf(std::string_view operation)
{
    return OpenSSLException(fmt::format("Rsa {} has failed: {}", operation, ERR_peek_last_error()));
}

// Leading zero bytes do not count: 00 01 00 01 gives 65537.
Number numberOf(std::string_view bigEndian)
{
    return Number(BN_bin2bn(bytesOf(bigEndian), static_cast<int>(bigEndian.size()), nullptr));
}

// The builder holds mere pointers to the numbers until OSSL_PARAM_BLD_to_param copies them, so
// both must live that long. Null stands for a failure.
Parameters publicKeyParameters(const Number& exponent, const Number& modulus)
{
    const Handle<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> builder(OSSL_PARAM_BLD_new());
    const bool built = builder && exponent && modulus &&
                       OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()) == 1 &&
                       OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) == 1;
    return Parameters(built ? OSSL_PARAM_BLD_to_param(builder.get()) : nullptr);
}

std::string bufferFor(const EVP_PKEY* key)
{
    return std::string(static_cast<std::size_t>(EVP_PKEY_get_size(key)), '\0');
}

}  // namespace

RsaKeyPair::RsaKeyPair(const Pkcs12& keyStore) : key_(keyStore.privateKey())
{
    // key_ frees one reference in the end, so it takes its own beside the store's.
    EVP_PKEY_up_ref(key_.get());
}

std::string RsaKeyPair::sign(std::string_view digest) const
{
    std::string signature = bufferFor(key_.get());
    std::size_t size = signature.size();
    const KeyContext context(EVP_PKEY_CTX_new(key_.get(), nullptr));
    // With SHA-256 named here, OpenSSL puts the digest's identifier into the padded block and
    // refuses a digest of another length.
    if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_sign(context.get(), bufferOf(signature), &size, bytesOf(digest), digest.size()) != 1)
        throw failureOf("signature");
    return signature;
}

RsaPublicKey::RsaPublicKey(std::string_view exponent, std::string_view modulus)
{
    const Parameters parameters = publicKeyParameters(numberOf(exponent), numberOf(modulus));
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!parameters || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, parameters.get()) != 1)
        throw failureOf("key import");
    key_.reset(key);
}

// The padding takes at least 11 bytes, so with a 256-byte modulus a secret over 245 bytes fails.
std::string RsaPublicKey::encrypt(std::string_view secret) const
{
    std::string encrypted = bufferFor(key_.get());
    std::size_t size = encrypted.size();
    const KeyContext context(EVP_PKEY_CTX_new(key_.get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(context.get(), bufferOf(encrypted), &size, bytesOf(secret), secret.size()) != 1)
        throw failureOf("encryption");
    return encrypted;
}

}  // namespace nolta::OpenSSL
