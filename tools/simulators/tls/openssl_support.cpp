/*
 * Wraps the OpenSSL calls that the simulators share: PEM, base64 and digests, with results as
 * strings or owning pointers. Failures go through requireSsl and become exceptions, except in the
 * base64 functions, which do not use it.
 */
#include "simulators/tls/openssl_support.h"

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/pem.h>

namespace sim {
namespace {

using Bio = Owned<BIO, BIO_free>;

Bio readerOf(std::string_view text)
{
    // The buffer is read in place and not copied, so the text must outlive the returned object.
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::string contentsOf(BIO* memory)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    // Copied, because the data belongs to the BIO and goes when it is freed.
    return {data, static_cast<std::size_t>(size)};
}

unsigned char* asBuffer(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

}  // namespace

void requireSsl(bool succeeded, std::string_view step)
{
    if (succeeded)
        return;
    // Takes the oldest error from this thread's queue. The reason is null when the queue is empty,
    // as after a check that did not involve OpenSSL.
    const char* reason = ERR_reason_error_string(ERR_get_error());
    throw std::runtime_error(fmt::format("Cannot {}: {}", step, reason ? reason : "no reason given"));
}

std::string toBase64(std::string_view bytes)
{
    // Four characters for each started group of three bytes, plus the terminating zero that
    // EVP_EncodeBlock writes. Four bytes need 9, and the resize then cuts the text to 8.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    text.resize(
        static_cast<std::size_t>(EVP_EncodeBlock(asBuffer(text), asBytes(bytes), static_cast<int>(bytes.size()))));
    return text;
}

std::string fromBase64(std::string_view text)
{
    std::string bytes(text.size(), '\0');
    const int size = EVP_DecodeBlock(asBuffer(bytes), asBytes(text), static_cast<int>(text.size()));
    // OpenSSL counts the padding as zero bytes.
    const int padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // "QQ==" decodes to 3 bytes, of which 2 are padding, leaving "A". Malformed text gives -1 and
    // so an empty result.
    bytes.resize(size > padding ? static_cast<std::size_t>(size - padding) : 0);
    return bytes;
}

std::string digestOf(std::string_view data, const EVP_MD* algorithm)
{
    // The buffer must fit the algorithm's output, such as 32 bytes for SHA-256.
    std::string digest(static_cast<std::size_t>(EVP_MD_get_size(algorithm)), '\0');
    requireSsl(EVP_Digest(data.data(), data.size(), asBuffer(digest), nullptr, algorithm, nullptr), "compute a digest");
    return digest;
}

std::string toPem(const X509& certificate)
{
    const Bio memory(BIO_new(BIO_s_mem()));
    requireSsl(PEM_write_bio_X509(memory.get(), &certificate), "write a certificate");
    return contentsOf(memory.get());
}

std::string toPem(const EVP_PKEY& privateKey)
{
    const Bio memory(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and can be read back without a
    // passphrase.
    requireSsl(PEM_write_bio_PrivateKey(memory.get(), &privateKey, nullptr, nullptr, 0, nullptr, nullptr),
               "write a key");
    return contentsOf(memory.get());
}

Certificate certificateFromPem(std::string_view pem)
{
    // The temporary reader lives until the end of this statement, long enough for the parse. Only
    // the first certificate in the text is read.
    Certificate certificate(PEM_read_bio_X509(readerOf(pem).get(), nullptr, nullptr, nullptr));
    requireSsl(certificate != nullptr, "read a certificate");
    return certificate;
}

Key keyFromPem(std::string_view pem)
{
    Key key(PEM_read_bio_PrivateKey(readerOf(pem).get(), nullptr, nullptr, nullptr));
    requireSsl(key != nullptr, "read a key");
    return key;
}

}  // namespace sim
