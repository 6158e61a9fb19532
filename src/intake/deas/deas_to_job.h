#pragma once

#include <string>

#include "intake/deas/deas_bill.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {

/// Writes a bill in the job language, paid in full with the first tender: a receipt for the document types 2 and 3,
/// an invoice payment for any other. Throws `Deas::Error` for a field that makes no sense.
std::string deasToPrintJob(const DeasBill& bill, const VatRates& vatRates);

}  // namespace nolta::qm3100::dal
