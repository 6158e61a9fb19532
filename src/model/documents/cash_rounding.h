#pragma once

#include <cstdint>
#include <string>

#include "intake/conversion/printout.h"
#include "intake/receipt.h"
#include "settings/configuration.h"

namespace nolta::qm3100::bll {

using Cents = std::int64_t;

/// Raises -507 for an amount that no document can hold.
Cents toCents(double euros);

/// With a point and two decimals, such as "-0.05".
std::string centsText(Cents amount);

/// Rounds the cash share of a total to five cents. A total of one or two cents becomes five, so that nothing is sold
/// for free. Money paid out is rounded the same way.
Cents roundCash(Cents cash, Cents total);

/// Checks the job's total against its items, rounds its cash, and writes the outcome into both the receipt data and
/// the job text, so that paper, server and database agree. Raises -507 for a total that is five cents or more off.
dal::Tenders validateBill(be::Receipt& receipt, const Configuration& config);

}  // namespace nolta::qm3100::bll
