#include "devices/chdu/vault.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "ekasa/client/crypto/aes_cbc.h"
#include "ekasa/client/crypto/rsa.h"
#include "foundation/bytes.h"
#include "platform/clock.h"

namespace nolta::CHDU {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kVaultOpenRequest = "\x1B#V\x8A";
constexpr std::string_view kVaultCloseRequest = "\x1B#V\x8B";
constexpr std::string_view kVaultStatusRequest = "\x1B#Vo";
constexpr std::string_view kReadyMarker = "vault_sc_status=ready";
constexpr std::string_view kAccepted = "A";
constexpr std::string_view kRejected = "E";

constexpr int kAnswerAttempts = 4;
constexpr std::size_t kNumberSize = 4;
constexpr std::size_t kExponentSize = 4;
constexpr std::size_t kModulusSize = 256;
constexpr std::size_t kChallengeSize = 16;

// The time that the device needs for each of its two halves of the key exchange.
constexpr auto kKeyExchangePause = 2000ms;

std::optional<OpenSSL::RsaPublicKey> readPublicKey(std::string_view block)
{
    try {
        return OpenSSL::RsaPublicKey(block.substr(0, kExponentSize), block.substr(kExponentSize));
    } catch (const OpenSSLException&) {
        return std::nullopt;
    }
}

std::optional<std::string> encryptFor(const OpenSSL::RsaPublicKey& recipient, std::string_view secret)
{
    try {
        return recipient.encrypt(secret);
    } catch (const OpenSSLException&) {
        return std::nullopt;
    }
}

}  // namespace

Vault::Vault(std::size_t chunkSize, Link link)
    : chunkSize_(chunkSize), link_(std::move(link)), cipher_(std::make_unique<OpenSSL::AesCbc>())
{}

Vault::~Vault() = default;

bool Vault::isReady()
{
    if (state_ != kVaultReady && state_ != kVaultClosed)
        close();
    return state_ == kVaultReady;
}

bool Vault::open()
{
    state_ = kVaultNoAnswer;
    link_.drainCallback();
    link_.writeCallback(kVaultOpenRequest);
    platform::sleepFor(kKeyExchangePause);
    if (!waitAnswer())
        return fail(kVaultNoAnswer);

    state_ = kVaultNoAnswer;  // Not ready yet, should the link or the cipher raise an error from here on.
    if (!sendSessionKey() || !answerChallenge())
        return false;
    platform::sleepFor(kKeyExchangePause);
    return waitAnswer();
}

void Vault::close()
{
    if (queryStatus())
        link_.writeCallback(kVaultCloseRequest);
    state_ = kVaultClosed;
}

bool Vault::sendSessionKey()
{
    const auto block = readExactly(kExponentSize + kModulusSize);
    if (!block)
        return fail(kVaultNoAnswer);
    const auto deviceKey = readPublicKey(*block);
    if (!deviceKey)
        return fail(kVaultBadKey);

    const std::string key = OpenSSL::randomKey();
    const std::string iv = OpenSSL::randomIv();
    *cipher_ = OpenSSL::AesCbc(key, iv);
    const auto message = encryptFor(*deviceKey, key + iv);
    if (!message)
        return fail(kVaultKeyNotEncrypted);
    link_.writeCallback(*message);
    return true;
}

bool Vault::answerChallenge()
{
    const auto challenge = readExactly(kChallengeSize);
    if (!challenge)
        return fail(kVaultNoAnswer);
    std::string answer = cipher_->decrypt(*challenge);
    std::reverse(answer.begin(), answer.begin() + kChallengeSize / 2);
    link_.writeCallback(cipher_->encrypt(answer));
    return true;
}

bool Vault::queryStatus()
{
    link_.writeCallback(kVaultStatusRequest);
    if (!waitAnswer())
        return false;
    const auto length = readNumber();
    const auto status = length ? readExactly(*length) : std::nullopt;
    return status && status->find(kReadyMarker) != std::string::npos;
}

bool Vault::waitAnswer()
{
    state_ = kVaultNoAnswer;
    std::string answer;
    for (int attempt = 0; attempt < kAnswerAttempts && answer.empty(); ++attempt)
        answer = link_.readCallback(1);
    while (!answer.empty() && answer != kAccepted && answer != kRejected)
        answer = link_.readCallback(1);

    if (answer == kAccepted) {
        state_ = kVaultReady;
    } else if (answer == kRejected) {
        // A rejection whose code happens to be 0 must not pass for the ready state.
        if (const auto code = readNumber(); code && *code != kVaultReady)
            state_ = *code;
    }
    return state_ == kVaultReady;
}

void Vault::sendAck()
{
    link_.writeCallback(kAccepted);
}

void Vault::sendError(std::uint32_t code)
{
    state_ = code;
    link_.writeCallback(std::string(kRejected) + uint32ToBytes(code));
}

bool Vault::fail(std::uint32_t state)
{
    state_ = state;
    return false;
}

void Vault::writeNumber(std::size_t number)
{
    link_.writeCallback(uint32ToBytes(static_cast<std::uint32_t>(number)));
}

std::optional<std::uint32_t> Vault::readNumber()
{
    const auto bytes = readExactly(kNumberSize);
    return bytes ? std::optional(bytesToUInt32(*bytes)) : std::nullopt;
}

std::optional<std::string> Vault::readExactly(std::size_t count)
{
    std::string bytes = count == 0 ? "" : link_.readCallback(count);
    return bytes.size() == count ? std::optional(std::move(bytes)) : std::nullopt;
}

}  // namespace nolta::CHDU
