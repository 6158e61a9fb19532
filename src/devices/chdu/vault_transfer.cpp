#include <vector>

#include "devices/chdu/checksum.h"
#include "devices/chdu/vault.h"
#include "ekasa/client/crypto/aes_cbc.h"
#include "ekasa/client/crypto/digest.h"

namespace nolta::CHDU {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kVaultSignRequest = "\x1B#V\xAB";
constexpr std::size_t kBlockSize = 16;
constexpr std::size_t kLargestDownloadChunk = 16384;
constexpr std::size_t kSignatureSize = 256;

/// Pads as PKCS #7 does: with n bytes of the value n, a whole block of them if need be.
std::string padded(std::string_view bytes)
{
    const std::size_t count = kBlockSize - bytes.size() % kBlockSize;
    return std::string(bytes).append(count, static_cast<char>(count));
}

bool removePadding(std::string& bytes)
{
    const std::size_t count = static_cast<unsigned char>(bytes.back());
    if (count > bytes.size())
        return false;
    bytes.resize(bytes.size() - count);
    return true;
}

/// The EMSA-PKCS1-v1_5 encoding of a SHA-256 digest (RFC 8017), to which the device applies its bare RSA key.
std::string encodeDigest(std::string_view digest)
{
    constexpr auto kStart = "\x00\x01"sv;
    constexpr auto kSeparatorAndDigestInfo =
        "\x00\x30\x31\x30\x0D\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20"sv;
    const std::size_t filler = kSignatureSize - kStart.size() - kSeparatorAndDigestInfo.size() - digest.size();
    return std::string(kStart).append(filler, '\xFF').append(kSeparatorAndDigestInfo).append(digest);
}

std::vector<std::string_view> splitChunks(std::string_view bytes, std::size_t chunkSize)
{
    std::vector<std::string_view> chunks;
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunkSize)
        chunks.push_back(bytes.substr(offset, chunkSize));
    return chunks;
}

}  // namespace

bool Vault::send(std::string_view payload)
{
    const std::string plaintext = padded(payload);
    writeNumber(plaintext.size());
    if (!waitAnswer())
        return false;

    std::optional<std::uint32_t> refusal;
    for (const std::string_view chunk : splitChunks(plaintext, chunkSize_)) {
        writeNumber(chunk.size());
        if (!waitAnswer())
            break;
        link_.writeCallback(cipher_->encrypt(chunk));
        writeNumber(crc32(0, chunk));
        // The device goes on to the next chunk after refusing one, and its later answers say nothing of the gap.
        if (waitAnswer())
            sendAck();
        else
            refusal = state_;
    }
    state_ = refusal.value_or(state_);
    return isReady();
}

std::optional<std::string> Vault::receive()
{
    const auto total = readNumber();
    if (!total)
        return reject(kVaultShortRead);
    sendAck();

    std::string data;
    for (std::size_t remaining = *total; remaining > 0;) {
        auto chunk = receiveChunk(remaining);
        if (!chunk)
            return std::nullopt;
        remaining -= chunk->size();
        if (remaining == 0 && !removePadding(*chunk))
            return reject(kVaultBadLength);
        sendAck();
        data += *chunk;
        // After the last chunk the data is whole and checked, whatever becomes of the channel.
        if (!waitAnswer() && remaining > 0)
            return std::nullopt;
    }
    return data;
}

std::optional<std::string> Vault::receiveChunk(std::size_t remaining)
{
    const auto length = readNumber();
    if (!length)
        return reject(kVaultShortRead);
    if (*length == 0 || *length % kBlockSize != 0 || *length > kLargestDownloadChunk || *length > remaining)
        return reject(kVaultBadLength);
    sendAck();

    const auto encrypted = readExactly(*length);
    const auto crc = readNumber();
    if (!encrypted || !crc)
        return reject(kVaultShortRead);
    std::string chunk = cipher_->decrypt(*encrypted);
    if (crc32(0, chunk) != *crc)
        return reject(kVaultBadCrc);
    return chunk;
}

std::nullopt_t Vault::reject(std::uint32_t code)
{
    sendError(code);
    return std::nullopt;
}

std::string Vault::sign(std::string_view text)
{
    const std::uint32_t channelState = state_;
    link_.writeCallback(kVaultSignRequest);
    link_.writeCallback(encodeDigest(OpenSSL::sha256Digest(text)));
    if (!waitAnswer())
        return {};
    state_ = channelState;  // The device signs without a channel, so its acceptance opens none.
    return readExactly(kSignatureSize).value_or("");
}

}  // namespace nolta::CHDU
