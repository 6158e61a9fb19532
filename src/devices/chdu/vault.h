#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nolta::OpenSSL {
class AesCbc;
}

namespace nolta::CHDU {

// The states of a vault. Any other number is an error code that the device sent.
inline constexpr std::uint32_t kVaultReady = 0;
inline constexpr std::uint32_t kVaultShortRead = 100;
inline constexpr std::uint32_t kVaultNoAnswer = 101;
inline constexpr std::uint32_t kVaultBadCrc = 112;
inline constexpr std::uint32_t kVaultBadLength = 120;
inline constexpr std::uint32_t kVaultBadKey = 140;
inline constexpr std::uint32_t kVaultKeyNotEncrypted = 144;
inline constexpr std::uint32_t kVaultClosed = 171;

/// The encrypted channel to a CHDU3100, which carries the data of the 'X', 'B' and 'U' commands.
///
/// Each direction is one CBC chain from the key exchange on, so a channel that has failed cannot be resumed:
/// `isReady` closes it, and the next command opens a new one. Failures are reported by results, not raised.
class Vault {
public:
    /// The vault's way to the device.
    struct Link {
        std::function<void(std::string_view bytes)> writeCallback;
        /// Returns fewer than `count` bytes when the link's time-out passes.
        std::function<std::string(std::size_t count)> readCallback;
        /// Drops what the device is still sending.
        std::function<void()> drainCallback;
    };

    /// `chunkSize`, a multiple of 16, is the most that is uploaded at a time. A new vault is closed.
    Vault(std::size_t chunkSize, Link link);
    ~Vault();

    /// Closes a channel that has failed; a ready or a closed one causes no traffic.
    bool isReady();

    /// Agrees on a new session key with the device, which takes four seconds.
    bool open();

    /// Ends the channel, whether or not the device answers.
    void close();

    /// Ends the channel without telling the device, for when the link under it is gone.
    void abandon() { state_ = kVaultClosed; }

    /// Uploads a request's payload. True when the device accepted all of it.
    bool send(std::string_view payload);

    /// Downloads a reply's data: all of it, or nothing. `state` then tells what went wrong.
    std::optional<std::string> receive();

    /// The device's 256-byte RSA signature over the SHA-256 of `text`, or the empty text. Needs no open channel.
    std::string sign(std::string_view text);

    std::uint32_t state() const { return state_; }

private:
    bool queryStatus();
    bool waitAnswer();
    void sendAck();
    void sendError(std::uint32_t code);
    bool fail(std::uint32_t state);

    bool sendSessionKey();
    bool answerChallenge();

    std::optional<std::string> receiveChunk(std::size_t remaining);
    std::nullopt_t reject(std::uint32_t code);

    void writeNumber(std::size_t number);
    std::optional<std::uint32_t> readNumber();
    std::optional<std::string> readExactly(std::size_t count);

    std::size_t chunkSize_;
    Link link_;
    std::unique_ptr<OpenSSL::AesCbc> cipher_;
    std::uint32_t state_ = kVaultClosed;
};

}  // namespace nolta::CHDU
