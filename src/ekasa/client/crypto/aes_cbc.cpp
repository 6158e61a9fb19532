/*
 * Encrypts and decrypts with AES-256 in CBC mode through OpenSSL, and draws random keys and IVs
 * for it. Both directions run through one helper, each on its own context. A context is keyed
 * once, in the constructor, and is not reset between calls, so data must be decrypted in the order
 * in which it was encrypted.
 */
#include "ekasa/client/crypto/aes_cbc.h"

#include <fmt/format.h>
#include <openssl/rand.h>

namespace nolta::OpenSSL {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kBlockSize = 16;

std::string randomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    // RAND_bytes reports success with 1 alone; any other result means that the bytes must not be
    // used.
    if (RAND_bytes(bufferOf(bytes), static_cast<int>(count)) != 1)
        throw OpenSSLException("RAND_bytes failed");
    return bytes;
}

/// `direction` is the word by which OpenSSL's own calls differ, for the error texts.
std::string transform(EVP_CIPHER_CTX* context, std::string_view input, Padding padding, std::string_view direction)
{
    // Leaves room for a held-back block and a padding block. With Pkcs7, 16 bytes of input encrypt
    // to 32; the surplus is cut off at the end.
    std::string output(input.size() + 2 * kBlockSize, '\0');
    int updated = 0;
    int finished = 0;
    // A context that was never keyed has no cipher and is refused here, before OpenSSL is asked to
    // work with it.
    if (!context || !EVP_CIPHER_CTX_get0_cipher(context) ||
        EVP_CIPHER_CTX_set_padding(context, padding == Padding::Pkcs7) != 1 ||
        EVP_CipherUpdate(context, bufferOf(output), &updated, bytesOf(input), static_cast<int>(input.size())) != 1)
        throw OpenSSLException(fmt::format("EVP_{}Update failed", direction));
    // This step fails on an incomplete last block when padding is off, and on malformed padding
    // when decrypting with Pkcs7.
    if (EVP_CipherFinal_ex(context, bufferOf(output) + updated, &finished) != 1)
        throw OpenSSLException(fmt::format("EVP_{}Final_ex failed", direction));
    output.resize(static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished));
    return output;
}

}  // namespace

std::string randomKey()
{
    return randomBytes(kKeySize);
}

std::string randomIv()
{
    return randomBytes(kBlockSize);
}

// Allocation failure is not reported here; the keyed constructor and transform() test for null
// contexts.
AesCbc::AesCbc() : encryption_(EVP_CIPHER_CTX_new()), decryption_(EVP_CIPHER_CTX_new()) {}

AesCbc::AesCbc(std::string_view key, std::string_view iv) : AesCbc()
{
    // The sizes are checked first because OpenSSL receives bare pointers and would read 32 and 16
    // bytes regardless.
    if (key.size() != kKeySize || iv.size() != kBlockSize || !encryption_ || !decryption_ ||
        EVP_EncryptInit_ex(encryption_.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1 ||
        EVP_DecryptInit_ex(decryption_.get(), EVP_aes_256_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1)
        throw OpenSSLException("error creating aes");
}

std::string AesCbc::encrypt(std::string_view input, Padding padding)
{
    return transform(encryption_.get(), input, padding, "Encrypt");
}

std::string AesCbc::decrypt(std::string_view input, Padding padding)
{
    return transform(decryption_.get(), input, padding, "Decrypt");
}

}  // namespace nolta::OpenSSL
