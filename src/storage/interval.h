#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

namespace nolta::qm3100::be {

/// The range of a summary report. With no flag set it covers every stored document.
struct Interval {
    static constexpr std::uint8_t kDates = 1;    ///< From the day of `from` to the day of `to`, both whole.
    static constexpr std::uint8_t kNumbers = 2;  ///< From `fromNumber` to `toNumber`.
    static constexpr std::uint8_t kMonth = 4;    ///< The month of `from`; `kDates` takes precedence.

    Interval() = default;
    Interval(std::string first, std::string last)
        : fromNumber(std::move(first)), toNumber(std::move(last)), flags(kNumbers)
    {}

    static Interval ofDates(std::time_t from, std::time_t to) { return {kDates, from, to}; }
    static Interval ofMonth(std::time_t anyDay) { return {kMonth, anyDay, 0}; }

    bool has(std::uint8_t flag) const { return (flags & flag) != 0; }

    bool operator==(const Interval&) const = default;

    std::time_t from = 0;
    std::time_t to = 0;      ///< A time before `from` stands for today.
    std::string fromNumber;  ///< A document number, YYMMDDNNNNN; empty leaves this end open.
    std::string toNumber;
    std::uint8_t flags = 0;

private:
    Interval(std::uint8_t flag, std::time_t start, std::time_t end) : from(start), to(end), flags(flag) {}
};

}  // namespace nolta::qm3100::be
