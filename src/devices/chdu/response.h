#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nolta::CHDU {

inline constexpr std::uint16_t kStatusPortError = 0x4543;     ///< "EC"
inline constexpr std::uint16_t kStatusNoRecord = 0x454E;      ///< "EN"
inline constexpr std::uint16_t kStatusBadCrc = 0x4552;        ///< "ER"
inline constexpr std::uint16_t kStatusTimeout = 0x4554;       ///< "ET"
inline constexpr std::uint16_t kStatusRecordExists = 0x4565;  ///< "Ee"
inline constexpr std::uint16_t kStatusOtherTaxId = 0x45A1;

/// The CHDU's reply to a request. A refusal is a value like any other: the caller decides whether it is an error.
class Response {
public:
    static constexpr std::size_t kCodeSize = 3;

    /// From the bytes on the wire: ACK or NAK, and the status.
    explicit Response(const std::array<char, kCodeSize>& code) : code_(code) {}

    bool isAck() const;

    /// Why the request was refused. The acceptance of a read announces the length of its data block here instead.
    std::uint16_t status() const;

    /// The status in words, in code page 1250.
    std::string statusText() const;

    bool isRefusedWith(std::uint16_t reason) const { return !isAck() && status() == reason; }

    /// Whether the request was refused for a fault of the line, so that sending it again may succeed.
    bool isRetryable() const;

    /// Whether this answers a repetition of the request, whose first sending may have taken effect.
    bool wasRepeated() const { return repeated_; }
    void setRepeated(bool repeated) { repeated_ = repeated; }

    /// With `withCrc`, the last two of at least three bytes are the checksum of the others.
    void setData(std::string bytes, bool withCrc);

    bool crcOk() const;

    /// What an accepted read returned. A refusal from the handler never has data.
    const std::string& data() const { return data_; }

private:
    std::array<char, kCodeSize> code_;
    std::string data_;
    std::uint16_t crc_ = 0;
    bool repeated_ = false;
};

/// Stands for a reply that came late, in part or not at all.
inline const Response kChduErrorET{{'\x15', 'E', 'T'}};

/// Stands for a reply whose data did not match its checksum.
inline const Response kChduErrorER{{'\x15', 'E', 'R'}};

}  // namespace nolta::CHDU
