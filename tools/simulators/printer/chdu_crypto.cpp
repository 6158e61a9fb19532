/*
 * Does the simulated CHDU's cryptography with OpenSSL: one RSA key for the process, and AES chains
 * that each run in one direction. Private-key work goes through usePrivateKey, which tells a
 * failed set-up, an exception, from a block that cannot be processed, an empty result. A CbcChain
 * keeps its state in the OpenSSL context, so messages must pass through it once each and in order.
 */
#include "simulators/printer/chdu_crypto.h"

#include <stdexcept>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace sim {
namespace {

constexpr std::size_t kExponentSize = 4;
constexpr std::size_t kModulusSize = 256;

void require(bool succeeded)
{
    if (!succeeded)
        throw std::runtime_error("OpenSSL failed in the simulated CHDU");
}

const unsigned char* input(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

unsigned char* output(std::string& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// Writes one number of the key big-endian, with zeros in front up to `size`: the exponent 65537
// becomes 00 01 00 01. A number too long for `size` throws.
std::string keyNumber(const EVP_PKEY* key, const char* name, std::size_t size)
{
    // Must start as null, so that OpenSSL allocates the number; it is ours to free.
    BIGNUM* found = nullptr;
    require(EVP_PKEY_get_bn_param(key, name, &found) == 1);
    const std::shared_ptr<BIGNUM> number(found, BN_free);
    std::string bytes(size, '\0');
    require(BN_bn2binpad(number.get(), output(bytes), static_cast<int>(size)) > 0);
    return bytes;
}

// `begin` and `operation` must belong together, such as EVP_PKEY_sign_init and EVP_PKEY_sign. The
// padding can be set only after `begin` has chosen the operation.
std::optional<std::string> usePrivateKey(EVP_PKEY* key, auto begin, auto operation, int padding, std::string_view block)
{
    const std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    require(context && begin(context.get()) == 1 && EVP_PKEY_CTX_set_rsa_padding(context.get(), padding) == 1);
    std::string result(kModulusSize, '\0');
    // Goes in as the room available and comes back as the length written, which for a decrypted
    // block is less than 256.
    std::size_t size = result.size();
    if (operation(context.get(), output(result), &size, input(block), block.size()) != 1)
        return std::nullopt;
    return result.substr(0, size);
}

}  // namespace

ChduKey::ChduKey() : key_(EVP_RSA_gen(kModulusSize * 8), EVP_PKEY_free)
{
    require(key_ != nullptr);
}

const ChduKey& ChduKey::shared()
{
    // Made on the first call; the language lets other threads wait until it is ready.
    static const ChduKey key;
    return key;
}

std::string ChduKey::publicBlock() const
{
    return keyNumber(key_.get(), OSSL_PKEY_PARAM_RSA_E, kExponentSize) +
           keyNumber(key_.get(), OSSL_PKEY_PARAM_RSA_N, kModulusSize);
}

std::string ChduKey::publicPem() const
{
    const std::shared_ptr<BIO> memory(BIO_new(BIO_s_mem()), BIO_free);
    require(memory && PEM_write_bio_PUBKEY(memory.get(), key_.get()) == 1);
    char* text = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &text);
    // The text lies in the BIO's own buffer without a terminating zero, so it is copied by length
    // before the BIO is freed.
    return {text, static_cast<std::size_t>(size)};
}

std::optional<std::string> ChduKey::decrypt(std::string_view block) const
{
    return usePrivateKey(key_.get(), EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, RSA_PKCS1_PADDING, block);
}

std::optional<std::string> ChduKey::signBlock(std::string_view block) const
{
    // Nothing is padded here, so the block must be exactly 256 bytes long and, as a number, below
    // the modulus.
    return usePrivateKey(key_.get(), EVP_PKEY_sign_init, EVP_PKEY_sign, RSA_NO_PADDING, block);
}

bool ChduKey::verify(std::string_view text, std::string_view signature) const
{
    // Checks a PKCS #1 v1.5 signature over SHA-256, the default for an RSA key. A mismatch and an
    // error both give false.
    const std::shared_ptr<EVP_MD_CTX> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    require(context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get()) == 1);
    return EVP_DigestVerify(context.get(), input(signature), signature.size(), input(text), text.size()) == 1;
}

CbcChain::CbcChain(Direction direction, std::string_view secret) : context_(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free)
{
    require(context_ && secret.size() == kKeySize + kBlockSize);
    // Of the 48 bytes the first 32 are the key and the last 16 the IV.
    require(EVP_CipherInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, input(secret), input(secret.substr(kKeySize)),
                              direction == Encrypt) == 1);
    // With padding on, decryption would hold back the last block of each message until a final
    // call, which is never made.
    EVP_CIPHER_CTX_set_padding(context_.get(), 0);
}

std::string CbcChain::operator()(std::string_view blocks)
{
    // The output is as long as the input only for whole blocks: of 20 bytes, 4 would stay in the
    // context and the result would end in zeros. Copies of a chain share one context and so
    // advance together.
    std::string result(blocks.size(), '\0');
    int size = static_cast<int>(blocks.size());
    require(EVP_CipherUpdate(context_.get(), output(result), &size, input(blocks), size) == 1);
    return result;
}

std::string CbcChain::randomBlock()
{
    std::string block(kBlockSize, '\0');
    require(RAND_bytes(output(block), kBlockSize) == 1);
    return block;
}

}  // namespace sim
