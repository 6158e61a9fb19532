#pragma once

#include <cstdint>

#include "intake/conversion/px2100_receipt_parser.h"
#include "intake/receipt.h"
#include "settings/configuration.h"

// What a receipt goes through between its reading and its registration, in this order. None of it needs a device.

namespace nolta::qm3100::bll {

/// Drops the job's ESC I records, if the configuration says so. Raises -553 when what is left joins into ESC #.
void removeInfoQueries(be::Receipt& document, const Configuration& config);

/// Lays the items out, checks the total and rounds the cash. Raises what `validateBill` raises.
dal::Tenders settleReceipt(be::Receipt& receipt, const Configuration& config);

/// Gives the receipt its number and its VAT mark, and makes it void in test mode.
void stampReceipt(be::Receipt& receipt, std::uint32_t number, bool vatPayer, const Configuration& config);

/// Tries the conversion, and raises what that raises: a job that cannot be printed must not be registered.
/// Raises -553 when the paper would show another total than the server gets, or more than one.
void requirePrintable(const be::Receipt& receipt, const dal::Tenders& tenders, const dal::Px2100ReceiptParser& parser);

/// With the eKasa block, once the receipt has one.
dal::Printout convertReceipt(const be::Receipt& receipt, const dal::Tenders& tenders,
                             const dal::Px2100ReceiptParser& parser);

}  // namespace nolta::qm3100::bll
