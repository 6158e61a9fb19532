#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace nolta::CHDU {

/// What the CHDU says about itself in answer to 'R' "IA".
struct Info {
    Info() = default;

    /// Never fails: an answer that is too short gives the empty record.
    explicit Info(std::string_view answer);

    /// Whether the model, the serial number, the version and the last receipt are all known.
    bool isValid() const;

    /// Whether a document that the eKasa server rejected is waiting for its correction.
    bool hasErrorReceipt() const;

    /// The record as the operator sees it: labelled lines in code page 1250.
    std::string toText() const;

    char status = '\0';  ///< '0' when the printer is ready.
    std::string model;
    std::string serialNumber;  ///< Raw bytes.
    std::string chduVersion;
    std::uint64_t capacity = 0;      ///< In KB.
    std::uint64_t freeCapacity = 0;  ///< In KB.
    std::string lastReceipt;         ///< YYMMDD and the receipt's number.

    // Only the long form of the answer holds these.
    std::tm lastProcessDate{};
    std::string lastErrorReceipt;  ///< A document identifier in 22 bytes, all NUL when there is none.
    int offlineCount = 0;
    std::string processorVersion;
};

/// The serial number in lower-case hexadecimal digits, without separators.
std::string toHexText(const Info& info);

/// Upper-case hexadecimal digits with '-' after every four bytes: how serial numbers and identifications are shown.
std::string toGroupedHex(std::string_view bytes);

}  // namespace nolta::CHDU
