/*
 * Works out the next receipt number from the last one that the CHDU reports, and converts between
 * document numbers, CHDU identifiers and calendar days. The text from the CHDU is checked for
 * validity, digits and length before it is cut up, since the fixed positions of date and number
 * hold only then.
 */
#include "model/documents/numbering.h"

#include <fmt/core.h>

#include "devices/fiscal/printer_status.h"
#include "ekasa/model/chdu_document_filter.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "model/refusals.h"

namespace nolta::qm3100::bll {
namespace {

constexpr std::string_view kNoReceiptYet = "200101";
constexpr std::size_t kMonthDigits = 4;
constexpr std::size_t kDateDigits = 6;
constexpr std::size_t kFewestDigits = 11;
constexpr std::uint32_t kHighestNumber = 99999;

}  // namespace

std::uint32_t nextReceiptNumber(const CHDU::Info& info, const std::tm& created)
{
    const std::string_view last = info.lastReceipt;
    if (!info.isValid() || !isDigits(last) || last.size() < kFewestDigits)
        throw printerNotReady(be::PrinterStatus::InfoReadFailed);

    const std::string_view lastMonth = last.substr(0, kMonthDigits);
    const std::string month = formatTime(created, "%y%m");
    // Year and month are compared as text, which orders them by time. After 24053100017, a receipt
    // of 31 May 2024 gets 18 and one of 1 June gets 1, as "2405" is less than "2406".
    if (last.starts_with(kNoReceiptYet) || lastMonth < month)
        return 1;
    if (lastMonth > month)
        throw wrongClock();

    const std::uint32_t lastNumber = stringToInt(last.substr(kDateDigits));
    // Tested before adding one, so the result still fits the five digits that documentNumber pads
    // to.
    if (lastNumber >= kHighestNumber)
        throw FmException(errc::kInvalidData, "Čísla dokladov v tomto mesiaci sú vyčerpané"_cp1250);
    return lastNumber + 1;
}

std::string documentNumber(const std::tm& created, std::uint32_t receiptNumber)
{
    return fmt::format("{}{:05}", formatTime(created, "%y%m%d"), receiptNumber);
}

std::string documentNumberOf(std::string_view chduIdentifier)
{
    const auto key = EKasa::ChduDocumentFilter::Bound::fromTimestamp(chduIdentifier);
    return documentNumber(key.calendar, key.number);
}

std::optional<std::string> lastReceiptNumber(const CHDU::Info& info)
{
    const std::string_view last = info.lastReceipt;
    if (!info.isValid() || !isDigits(last) || last.size() < kFewestDigits || last.starts_with(kNoReceiptYet))
        return std::nullopt;
    const auto bound = EKasa::ChduDocumentFilter::Bound::fromDateNumber(last);
    if (bound.number == 0)
        return std::nullopt;
    return documentNumber(bound.calendar, bound.number);
}

std::tm dayOf(std::string_view documentNumber)
{
    std::tm day = EKasa::ChduDocumentFilter::Bound::fromDateNumber(documentNumber).calendar;
    // Noon keeps the date the same if a clock change moves the time by an hour; -1 leaves it to
    // the C library whether summer time applies.
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return day;
}

}  // namespace nolta::qm3100::bll
