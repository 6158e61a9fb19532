#include "devices/fiscal/full_info.h"

#include <fmt/format.h>

#include "foundation/constants.h"
#include "foundation/date_time.h"
#include "foundation/numbers.h"

namespace nolta::qm3100::be {
namespace {

std::string orNone(const std::string& text)
{
    return text.empty() ? FullInfo::kNone : text;
}

}  // namespace

bool FullInfo::hasData() const
{
    return !(billNumber.empty() && billMonthNumber.empty() && uid.empty() && okp.empty() && date.empty() &&
             time.empty());
}

void FullInfo::setDateTime(const std::tm& localTime)
{
    date = formatTime(localTime, "%d.%m.%Y");
    time = formatTime(localTime, "%R");
}

FullInfo defaultFullInfo()
{
    FullInfo record;
    record.errCode = FullInfo::kDocumentStands;
    record.billNumber = kZeroNumber;
    record.billMonthNumber = "00000";
    record.uid = record.okp = record.billType = FullInfo::kNone;
    record.roundPositiveText = record.roundNegativeText = "0.00";
    record.setDateTime(localNow());
    return record;
}

std::string lastDocumentText(const FullInfo& record)
{
    const std::string lines[] = {
        std::to_string(record.errCode),
        orNone(record.uid),
        orNone(record.okp),
        record.billNumber,
        record.billMonthNumber,
        formatAmount(record.amount[0]),
        formatAmount(record.amount[1]),
        formatAmount(record.amount[2]),
        formatAmount(record.voAmount),
        formatAmount(record.invoiceAmount),
        formatAmount(record.tax[0]),
        formatAmount(record.tax[1]),
        record.roundPositiveText,
        record.roundNegativeText,
        record.date,
        record.time,
    };
    return fmt::format("{}\r\n", fmt::join(lines, "\r\n"));
}

}  // namespace nolta::qm3100::be
