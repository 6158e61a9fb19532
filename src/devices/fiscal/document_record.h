#pragma once

#include <string_view>

#include "devices/fiscal/full_info.h"

// How the last-document record of a PX2100-family printer is filled.

namespace nolta::qm3100::be {
class Receipt;
}

namespace nolta::qm3100::dal {

/// The record of a document that has just been to the server. One that does not stand has only its error code.
be::FullInfo recordOfReceipt(const be::Receipt& receipt);

/// The same of a receipt read back from its request, which does not say whether the shop pays VAT: its items carry the
/// rates that were registered, a non-payer's all at the tax-free one, so they are taken as they stand.
be::FullInfo recordOfRequest(const be::Receipt& receipt);

/// The record of the request and answer that the CHDU keeps under `billNumber`; the default record when they cannot
/// be read. A request holds no rounding line and does not say whether the shop pays VAT, so neither is reflected.
be::FullInfo recordOfStoredDocument(std::string_view stored, std::string_view billNumber);

}  // namespace nolta::qm3100::dal
