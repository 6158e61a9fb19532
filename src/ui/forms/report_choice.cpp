/*
 * Checks the chosen report and turns it into the interval that the model prints. Only the fields
 * of the chosen kind are looked at, and a missing or malformed one throws an FmException with a
 * text for the operator.
 */
#include "ui/forms/report_choice.h"

#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "platform/clock.h"
#include "platform/code_page.h"

namespace nolta::qm3100::ui {
namespace {

be::Interval intervalFromNumbers(const ReportChoice& choice)
{
    if (choice.fromNumber.size() != kDocumentNumberLength || choice.toNumber.size() != kDocumentNumberLength) {
        throw FmException(errc::kInvalidData,
                          "Zadané čísla dokladov nie sú platné\r\nZadajte čísla v tvare YYMMDD00001"_cp1250);
    }
    return {choice.fromNumber, choice.toNumber};
}

/// A PX3100 reports a month from the day that it is given, and would leave out the days before it.
std::time_t firstOfMonth(std::time_t anyDay)
{
    const std::tm day = localTime(anyDay);
    // The time fields left out are 0, so 17 March at any hour gives 1 March at midnight.
    return platform::fromLocalTime({.tm_mday = 1, .tm_mon = day.tm_mon, .tm_year = day.tm_year});
}

be::Interval intervalFromDates(const ReportChoice& choice)
{
    // Both Dates and Month need a start.
    if (!choice.from)
        throw FmException(errc::kInvalidData, "Začiatočný dátum je prázdny"_cp1250);
    if (choice.kind == ReportKind::Month)
        return be::Interval::ofMonth(firstOfMonth(*choice.from));
    // An empty end date means up to this moment.
    return be::Interval::ofDates(*choice.from, choice.to.value_or(platform::currentTime()));
}

}  // namespace

be::Interval buildInterval(const ReportChoice& choice)
{
    return choice.kind == ReportKind::Numbers ? intervalFromNumbers(choice) : intervalFromDates(choice);
}

}  // namespace nolta::qm3100::ui
