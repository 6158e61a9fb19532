#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace nolta::CHDU {

/// One request to the CHDU: a header of 22 bytes and a payload, which may be empty. Made by `RequestBuilder`.
class Packet {
public:
    /// ESC '#', access, command, time stamp, argument, payload length and the checksum of all these.
    std::string header() const;

    const std::string& payload() const { return payload_; }

    /// The payload followed by its checksum. An empty payload has none, and the vault adds its own.
    std::string payloadWithCrc() const;

    bool isRead() const { return access_ == 'R'; }

    /// Whether the payload and the reply's data travel encrypted through the vault.
    bool isVaultCommand() const;

    /// The packets to send when none may carry more than `chunkSize` bytes. A request that fits stays as it is.
    std::vector<Packet> split(std::size_t chunkSize) const;

    /// Moves the count of offline documents as the CHDU does when it accepts this packet.
    void countDocument(int& offlineCount) const;

private:
    friend class RequestBuilder;
    Packet() = default;

    char access_ = 'R';
    char firstLetter_ = ' ';
    char secondLetter_ = ' ';
    std::tm date_{};
    std::uint32_t argument_ = 0;
    std::string payload_;
    bool firstChunk_ = true;  ///< False for the second and later packets of a split request.
};

/// Fills a packet step by step: `RequestBuilder(text).write().command("BT").argument(number).build()`.
/// Unless they are set, the argument is 0 and the time stamp is the present local time.
class RequestBuilder {
public:
    explicit RequestBuilder(std::string_view payload = {});

    RequestBuilder& read();
    RequestBuilder& write();
    /// Takes the two command letters from the start of `letters`.
    RequestBuilder& command(std::string_view letters);
    RequestBuilder& firstLetter(char letter);
    RequestBuilder& secondLetter(char letter);
    RequestBuilder& argument(std::uint32_t value);
    RequestBuilder& date(const std::tm& localTime);

    Packet build() const { return packet_; }

private:
    Packet packet_;
};

}  // namespace nolta::CHDU
