#include "ui/forms/report_choice.h"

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

be::Interval intervalFromDates(const ReportChoice& choice)
{
    if (!choice.from)
        throw FmException(errc::kInvalidData, "Začiatočný dátum je prázdny"_cp1250);
    if (choice.kind == ReportKind::Month)
        return be::Interval::ofMonth(*choice.from);
    return be::Interval::ofDates(*choice.from, choice.to.value_or(platform::currentTime()));
}

}  // namespace

be::Interval buildInterval(const ReportChoice& choice)
{
    return choice.kind == ReportKind::Numbers ? intervalFromNumbers(choice) : intervalFromDates(choice);
}

}  // namespace nolta::qm3100::ui
