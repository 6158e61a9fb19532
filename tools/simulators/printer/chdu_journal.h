#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

/// How a CHDU request ends, as the two status bytes of its reply.
enum class ChduStatus : std::uint16_t {
    BadFirstLetter = 0x4532,
    BadSecondLetter = 0x4533,
    TooLong = 0x4534,
    BadDay = 0x4544,
    BadMonth = 0x454D,
    NoSuchRecord = 0x454E,
    Ok = 0x454F,
    PrinterFailed = 0x4550,
    BadChecksum = 0x4552,
    BadEncoding = 0x4553,
    BadAccess = 0x4557,
    BadYear = 0x4559,
    RecordExists = 0x4565,
    BadHour = 0x4568,
    BadMinute = 0x456D,
    BadSecond = 0x4573,
    OtherTaxpayer = 0x45A1,
};

/// A request to the CHDU, and the record that a write leaves.
struct ChduRecord {
    std::string command;  ///< Two letters, such as "XO".
    std::uint32_t number = 0;
    std::string stamp{};  ///< YYYYMMDDhhmmss
    std::string data{};

    /// How the CHDU lists it: YYYYMMDDhhmm and six digits of the number.
    std::string identifier() const;
};

/// The CHDU's memory: records that are only ever added, with the offline list and the error receipt that follow from
/// them. Numbers start again each month, so month and number name a document; those numbered 0 go by their minute.
class ChduJournal {
public:
    /// Adds the record unless it contradicts those before it.
    ChduStatus add(ChduRecord record);
    /// The data of the record at `index`, for the later chunks of a split write.
    std::string& dataAt(std::size_t index) { return records_.at(index).data; }

    const std::vector<ChduRecord>& records() const { return records_; }
    /// The newest record written with one of `commands` (such as "BT BP") for the document that `key` names.
    const ChduRecord* find(std::string_view commands, const ChduRecord& key) const;
    /// The newest record written with `command`, or the empty text.
    std::string latestData(std::string_view command) const;
    /// The newest receipt whose stamp begins with `period`.
    const ChduRecord* lastReceipt(std::string_view period = "") const;

    std::vector<std::string> offlineList() const;
    bool isOffline(const ChduRecord& key) const;
    /// The request of a document that is still offline, with what later attempts have added.
    std::optional<std::string> offlineData(const ChduRecord& key) const;
    /// The request and answer of a document that is registered, at once or later.
    std::optional<std::string> registeredData(const ChduRecord& key) const;
    const ChduRecord* errorReceipt() const;

private:
    ChduStatus check(const ChduRecord& record) const;
    void updateLists(std::size_t index);
    std::vector<std::size_t>::const_iterator findOffline(const ChduRecord& key) const;
    const ChduRecord* newest(const std::function<bool(const ChduRecord&)>& matches) const;

    std::vector<ChduRecord> records_;
    std::vector<std::size_t> offline_;
    std::optional<std::size_t> errorReceipt_;
};

}  // namespace sim
