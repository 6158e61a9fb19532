/*
 * Turns a kind of closure, an id or a document number into a WHERE clause over Receipt with the
 * values to bind. Each builder starts from a complete clause and narrows it through `require`,
 * which adds conditions and values in step, so that the nth question mark belongs to the nth
 * value. Conditions on the date or number go in as a `KeyRange` and are also kept in `ranges`,
 * whose `before` and `after` describe the rows outside them.
 */
#include "storage/closure/receipt_filter.h"

#include <chrono>

#include <fmt/format.h>

#include "platform/calendar.h"
#include "platform/clock.h"
#include "storage/sale_record.h"

namespace nolta::qm3100::dal {
namespace {

using std::chrono::year_month_day;

constexpr std::array kDateIndexes = {"idx_receipt_date", "idx_receipt_date_id"};

year_month_day localDay(std::time_t time)
{
    // tm_year counts from 1900 and tm_mon from 0: 124, 1 and 29 give 2024-02-29.
    const std::tm local = platform::localTime(time);
    return std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday;
}

std::string dayText(year_month_day day)
{
    // Zero padding makes the order of the texts that of the days: "2024-02-09" sorts before
    // "2024-02-10", which "2024-2-9" would not.
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}

/// A stored time sorts after the bare date of its own day and before that of the next. Stored years have four digits,
/// and a range that ends on the last day they can write has no day after it to stop at.
void requireDays(ReceiptFilter& filter, year_month_day first, year_month_day last)
{
    constexpr std::chrono::year kLastStoredYear{9999};
    KeyRange days{kDateIndexes, "date", RangeEnd{dayText(first)}, std::nullopt};
    // sys_days carries the addition over the end of a month: a last day of 2024-02-29 gives `<
    // 2024-03-01`. After 9999-12-31 the upper end stays empty, because the text "10000-01-01"
    // would sort before days such as "2024-02-29" and shut them out.
    if (const year_month_day dayAfter = std::chrono::sys_days(last) + std::chrono::days(1);
        dayAfter.year() <= kLastStoredYear)
        days.upper = RangeEnd{dayText(dayAfter), false};
    filter.require(std::move(days));
}

void requireMonth(ReceiptFilter& filter, std::time_t time)
{
    const auto day = localDay(time);
    const auto month = day.year() / day.month();
    requireDays(filter, month / 1, month / std::chrono::last);
}

/// A range with both ends includes them; a single bound does not include itself.
void requireNumbers(ReceiptFilter& filter, const std::string& first, const std::string& last)
{
    if (first.empty() && last.empty())
        return;
    KeyRange numbers{kNumberIndexes, "uniqueNumber", std::nullopt, std::nullopt};
    // Each end asks whether the other is given: `first` alone yields `> ?`, both together yield
    // `>= ?` and `<= ?`.
    if (!first.empty())
        numbers.lower = RangeEnd{first, !last.empty()};
    if (!last.empty())
        numbers.upper = RangeEnd{last, !first.empty()};
    filter.require(std::move(numbers));
}

void requireInterval(ReceiptFilter& filter, const be::Interval& interval)
{
    // Dates take precedence over the month, and numbers narrow either of them further. An end that
    // lies before the start is replaced by the current time.
    if (interval.has(be::Interval::kDates))
        requireDays(filter, localDay(interval.from),
                    localDay(interval.to < interval.from ? platform::currentTime() : interval.to));
    else if (interval.has(be::Interval::kMonth))
        requireMonth(filter, interval.from);
    if (interval.has(be::Interval::kNumbers))
        requireNumbers(filter, interval.fromNumber, interval.toNumber);
}

ReceiptFilter countedDocuments()
{
    return {fmt::format("WHERE Receipt.errCode == {}", kCountedState), {}, {}};
}

}  // namespace

std::string KeyRange::before() const
{
    // The exact opposite of the lower condition in `require`: `>=` turns into `<`, and `>` into
    // `<=`. The question mark stands for `lower->value`.
    return lower ? fmt::format("Receipt.{} {} ?", column, lower->isIncluded ? "<" : "<=") : "";
}

std::string KeyRange::after() const
{
    return upper ? fmt::format("Receipt.{} {} ?", column, upper->isIncluded ? ">" : ">=") : "";
}

void ReceiptFilter::require(KeyRange range)
{
    // The range is moved away last, after both of its ends have been copied into `values`.
    if (range.lower)
        require(fmt::format("Receipt.{} {} ?", range.column, range.lower->isIncluded ? ">=" : ">"), range.lower->value);
    if (range.upper)
        require(fmt::format("Receipt.{} {} ?", range.column, range.upper->isIncluded ? "<=" : "<"), range.upper->value);
    ranges.push_back(std::move(range));
}

ReceiptFilter buildReceiptFilter(ClosureKind kind, const be::Interval& interval)
{
    ReceiptFilter filter = countedDocuments();
    switch (kind) {
    case ClosureKind::Daily:
    case ClosureKind::Intermediate:
        filter.require("Receipt.summaryId == 0");  // Bound, the 0 would not find the index of open documents.
        break;
    case ClosureKind::Monthly:
        requireMonth(filter, platform::currentTime());
        break;
    case ClosureKind::Range:
        requireInterval(filter, interval);
        break;
    case ClosureKind::DocumentByNumber:
        // Two included ends with the same number act as an equality, yet are recorded as a range.
        // The transaction below is a plain condition and adds nothing to `ranges`.
        filter.require(
            KeyRange{kNumberIndexes, "uniqueNumber", RangeEnd{interval.fromNumber}, RangeEnd{interval.fromNumber}});
        break;
    case ClosureKind::DocumentByTransaction:
        filter.require("Receipt.transactionId == ?", interval.fromNumber);
        break;
    }
    return filter;
}

ReceiptFilter documentFilter(std::int64_t id)
{
    ReceiptFilter filter = countedDocuments();
    filter.require("Receipt.id == ?", id);
    return filter;
}

ReceiptFilter numberFilter(const std::string& uniqueNumber)
{
    // `WHERE 1` holds for every row and gives `require` a clause to continue; errCode is not
    // tested here.
    ReceiptFilter filter{"WHERE 1", {}, {}};
    filter.require(KeyRange{kNumberIndexes, "uniqueNumber", RangeEnd{uniqueNumber}, RangeEnd{uniqueNumber}});
    return filter;
}

}  // namespace nolta::qm3100::dal
