#pragma once

#include "intake/receipt.h"

namespace nolta::qm3100::bll {

/// Raises the document's SendingCount to that of its latest request in the message store. The CHDU's record of a
/// document counts the sendings that it holds, but a kill may come between a sending and its addition to the record,
/// and the server takes a count given twice for the same sending. The store keeps each request before it leaves.
void countStoredSendings(be::Receipt& document);

}  // namespace nolta::qm3100::bll
