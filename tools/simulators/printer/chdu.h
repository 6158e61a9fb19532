#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulators/printer/chdu_journal.h"
#include "simulators/printer/paper.h"
#include "simulators/printer/printer_fault.h"

namespace sim {

/// The protected memory of a simulated printer and the commands that work on it. Safe to use from any thread.
///
/// The chunks of a split write all carry the number 0. They are joined into one record: an X record under its
/// request's ReceiptNumber, a B record under the last receipt's number.
class Chdu {
public:
    static constexpr std::string_view kModel = "CHDU3100";
    static constexpr std::string_view kVersion = "1.0.0";
    static constexpr std::string_view kProcessorVersion = "2.0.0";
    static constexpr std::uint64_t kCapacityKb = 30'000'000;
    /// The longest payload of one packet.
    static constexpr std::size_t kChunkSize = 28000;

    explicit Chdu(Paper& paper) : paper_(paper) {}

    /// "UI" is the identity, "UA" the authentication data, "UC" the key store and "UT" the receipts' header.
    void setUserRecord(std::string_view command, std::string_view data);
    std::string userRecord(std::string_view command) const;
    /// Stores a record as if the host had written it earlier, but prints nothing. Throws when the CHDU refuses it.
    void preset(ChduRecord record);

    /// The stored records whose command begins with `command`, oldest first. Plain printouts are not stored.
    std::vector<ChduRecord> records(std::string_view command = "") const;
    /// The identifiers of the documents that wait to be sent.
    std::vector<std::string> offlineDocuments() const;
    std::optional<ChduRecord> errorReceipt() const;
    /// YYMMDD and six digits; "200101000000" before the first receipt.
    std::string lastReceipt() const;

    /// Sixteen bytes, 01 to 10 at first. Changing them makes it another CHDU to the host.
    std::string serialNumber() const;
    void setSerialNumber(std::string_view bytes);
    std::uint64_t freeCapacityKb() const;
    void setFreeCapacityKb(std::uint64_t kilobytes);

    /// Whether the CHDU has such a command for the access 'R' or 'W'.
    static ChduStatus checkCommand(char access, std::string_view command);
    /// The data that answer a read; nothing when there is no such record.
    std::optional<std::string> read(const ChduRecord& request, PrinterCondition condition) const;
    ChduStatus write(ChduRecord request, PrinterCondition condition);
    /// After a write has gone wrong, a first chunk that comes again begins the record anew.
    void expectRetry();

private:
    struct SplitWrite {
        ChduRecord firstChunk;
        std::string lastChunk;
        std::optional<std::size_t> record;  ///< None for a plain printout.
        bool retryExpected = false;
    };

    bool continueSplitWrite(const ChduRecord& chunk);
    ChduStatus beginSplitWrite(const ChduRecord& chunk);
    std::uint32_t numberOfSplitWrite(const ChduRecord& chunk) const;
    ChduStatus store(ChduRecord record);
    void print(const ChduRecord& record, bool asDocument);
    std::optional<std::string> readDeviceData(const ChduRecord& request, PrinterCondition condition) const;
    std::optional<std::string> readRecord(const ChduRecord& request) const;
    std::string information(std::string_view stamp, PrinterCondition condition) const;
    std::string lastReceiptText(std::string_view period) const;

    Paper& paper_;
    mutable std::mutex mutex_;
    ChduJournal journal_;
    std::optional<SplitWrite> splitWrite_;
    std::string serialNumber_ = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10";
    std::uint64_t freeCapacityKb_ = 29'000'000;
};

}  // namespace sim
