#pragma once

#include <string>

#include "devices/fiscal/full_info.h"
#include "storage/closure_figures.h"

// The JSON documents that report sales to the POS. Amounts are texts with two decimals, never JSON numbers.
namespace nolta::qm3100::bll {

/// The last document, by the configured VAT levels. Raises when its `billMonthNumber` is not a whole number.
std::string buildSummaryJson(const be::FullInfo& document);

/// The day so far, from the figures of an intermediate closure.
std::string buildDailyReportJson(const dal::ClosureFigures& figures);

/// One stored document, from the figures read for its number or its transaction. A lone NAK when none was found.
std::string buildBillReportJson(const dal::ClosureFigures& figures);

}  // namespace nolta::qm3100::bll
