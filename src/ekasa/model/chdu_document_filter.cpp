/*
 * Reads document keys out of text and decides which documents a selection lets through. A listing
 * line becomes a Bound, which matches() compares with the two ends held in the filter, while
 * printCommand() turns the same ends into a printer command. A limit counts as unset while both
 * its ends hold their neutral value: the reference date, midnight or number 0.
 */
#include "ekasa/model/chdu_document_filter.h"

#include <stdexcept>

#include <fmt/format.h>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta::EKasa {
namespace {

using namespace std::chrono;
using Bound = ChduDocumentFilter::Bound;

constexpr std::size_t kTimestampLength = 18;
// Six digits of date and at least five of number.
constexpr std::size_t kShortestDateNumber = 11;

int numberAt(std::string_view text, std::size_t position, std::size_t length)
{
    return stringToInt(text.substr(position, length));
}

std::tm calendarOf(int year, int month, int day, int hour = 0, int minute = 0)
{
    // A std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    // The weekday and the day of the year stay zero.
    std::tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    return calendar;
}

bool isWithin(const auto& value, const auto& lowest, const auto& highest)
{
    return lowest <= value && value <= highest;
}

std::string commandTimestamp(const Bound& bound)
{
    const year_month_day date{bound.date};
    const hh_mm_ss time{bound.time};
    return fmt::format("{:04}{:02}{:02}{:02}{:02}00", int{date.year()}, unsigned{date.month()}, unsigned{date.day()},
                       time.hours().count(), time.minutes().count());
}

}  // namespace

Bound Bound::fromTimestamp(std::string_view text)
{
    const std::string digits = keepDigitsAndMinus(text);
    if (digits.size() < kTimestampLength)
        return {};

    // For 202403050709000042 this reads 2024-03-05, 07:09, and the number further down is 42. The
    // key has no seconds.
    const std::tm at = calendarOf(numberAt(digits, 0, 4), numberAt(digits, 4, 2), numberAt(digits, 6, 2),
                                  numberAt(digits, 8, 2), numberAt(digits, 10, 2));
    const year_month_day date = year{at.tm_year + 1900} / (at.tm_mon + 1) / at.tm_mday;
    // Checked before the conversion to days, which would turn an impossible date such as 30
    // February into another day. Year 0 needs its own test, since std::chrono accepts it.
    if (!date.ok() || date.year() < 1y || !isWithin(at.tm_hour, 0, 23) || !isWithin(at.tm_min, 0, 59))
        throw std::invalid_argument("Invalid date or time in document key " + digits);
    return {.date = Date{date},
            .time = hours{at.tm_hour} + minutes{at.tm_min},
            .number = static_cast<std::uint32_t>(numberAt(digits, 12, 6)),
            .calendar = at};
}

Bound Bound::fromDateNumber(std::string_view text)
{
    if (text.size() < kShortestDateNumber)
        return {};
    // substr() stops at the end of the text, so a number of five digits is read by the same call
    // as one of six.
    return {.number = static_cast<std::uint32_t>(numberAt(text, 6, 6)),
            .calendar = calendarOf(2000 + numberAt(text, 0, 2), numberAt(text, 2, 2), numberAt(text, 4, 2))};
}

Bound Bound::fromKeyedText(std::string_view text, std::string_view key)
{
    if (const auto start = text.find(key); start != std::string_view::npos) {
        // The key itself stays in the text, so a key that contains digits would push them in front
        // of the date.
        text.remove_prefix(start);
        text = text.substr(0, text.find('\r'));
    }
    return fromDateNumber(keepDigitsAndMinus(text));
}

void ChduDocumentFilter::reset()
{
    from_ = to_ = Bound{.date = reference_};
}

void ChduDocumentFilter::setDates(Date from, Date to)
{
    from_.date = from;
    to_.date = to;
}

void ChduDocumentFilter::setTimes(TimeOfDay from, TimeOfDay to)
{
    from_.time = from;
    to_.time = to;
}

void ChduDocumentFilter::setNumbers(std::uint32_t from, std::uint32_t to)
{
    from_.number = from;
    to_.number = to;
}

bool ChduDocumentFilter::matches(std::string_view line) const
{
    const Bound key = Bound::fromTimestamp(line);
    return (!hasDateRange() || isWithin(key.date, from_.date, to_.date)) &&
           (!hasTimeRange() || isWithin(key.time, from_.time, to_.time)) &&
           (!hasNumberRange() || isWithin(key.number, from_.number, to_.number));
}

std::string ChduDocumentFilter::printCommand() const
{
    // The printer takes one kind of limit at a time, and no times without dates.
    std::string selection = "A";
    // Numbers win over dates. Limits of 5 and 120 give N0000500120, and a filter with times alone
    // falls back to A, which selects by neither.
    if (hasNumberRange())
        selection = fmt::format("N{:05}{:05}", from_.number, to_.number);
    else if (hasDateRange())
        selection = "D" + commandTimestamp(from_) + commandTimestamp(to_);
    return fmt::format("\033@{}\r\033e", selection);
}

}  // namespace nolta::EKasa
