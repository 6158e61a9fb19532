#pragma once

#include <string_view>

#include "intake/receipt.h"

namespace nolta::qm3100::dal {

/// Rebuilds a receipt from a document that the CHDU kept: its signed request, the server's last answer and the eKasa
/// data of the request. Each further copy of the request counts as one more sending. `stamp` becomes the receipt's
/// bill number. A document without a usable request gives the empty receipt, which has none.
be::Receipt extractReceipt(std::string_view data, std::string_view stamp);

}  // namespace nolta::qm3100::dal
