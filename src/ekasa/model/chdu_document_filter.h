#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace nolta::EKasa {

/// A selection among the documents in the CHDU, by day, by time of day and by number. All limits are inclusive.
class ChduDocumentFilter {
public:
    using Date = std::chrono::local_days;
    /// Counted from midnight.
    using TimeOfDay = std::chrono::seconds;

    /// The key of one document, or one end of a selection.
    /// Each reader gives the all-zero key for a text that is too short, and raises std::invalid_argument for a
    /// field that is no number.
    struct Bound {
        Date date{};
        TimeOfDay time{};
        std::uint32_t number = 0;
        std::tm calendar{};

        /// Reads YYYYMMDDhhmmNNNNNN from the text's digits. An impossible date or time is std::invalid_argument too.
        static Bound fromTimestamp(std::string_view text);
        /// Reads YYMMDD and a number of five or six digits. Fills only `number` and `calendar`.
        static Bound fromDateNumber(std::string_view text);
        /// Reads that form from the digits between the key and the next CR, or of the whole text without the key.
        static Bound fromKeyedText(std::string_view text, std::string_view key);
    };

    /// Lets everything through. Two dates that both equal `reference` stand for no limit on the date.
    explicit ChduDocumentFilter(Date reference) : reference_(reference) { reset(); }
    ChduDocumentFilter() = default;

    /// Removes every limit.
    void reset();
    void setDates(Date from, Date to);
    /// The times apply to each day of the range separately.
    void setTimes(TimeOfDay from, TimeOfDay to);
    void setNumbers(std::uint32_t from, std::uint32_t to);

    const Bound& from() const { return from_; }
    const Bound& to() const { return to_; }
    bool hasDateRange() const { return from_.date != reference_ || to_.date != reference_; }
    bool hasTimeRange() const { return from_.time != TimeOfDay{} || to_.time != TimeOfDay{}; }
    bool hasNumberRange() const { return from_.number != 0 || to_.number != 0; }

    /// Whether the document on one line of a CHDU listing lies within every limit that is set.
    bool matches(std::string_view line) const;

    /// The command with which a PX3100 prints the selected documents itself.
    std::string printCommand() const;

private:
    Date reference_{};
    Bound from_;
    Bound to_;
};

}  // namespace nolta::EKasa
