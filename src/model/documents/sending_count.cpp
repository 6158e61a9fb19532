#include "model/documents/sending_count.h"

#include <algorithm>

#include "devices/chdu/stored_document.h"
#include "ekasa/client/message_files.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/date_time.h"

namespace nolta::qm3100::bll {

/// A document keeps its OKP through all its sendings, and no other document has it.
void countStoredSendings(be::Receipt& document)
{
    if (!document.receiptData)
        return;
    const std::uint32_t number = document.receiptData->receiptNumber();
    const std::string okp = document.okp();
    int latest = document.sendingCount();
    // Its sendings are filed in the months when they left, from its own on.
    const auto isOfItsNumber = [&](const std::tm&, std::uint32_t stored) { return stored == number; };
    for (const EKasa::StoredSending& sending :
         EKasa::storedReceiptSendings(document.receiptData->createDateIso(), localNow(), isOfItsNumber)) {
        const be::Receipt stored = dal::extractReceipt(sending.request, "");
        if (stored.request && stored.receiptData && stored.okp() == okp)
            latest = std::max(latest, stored.sendingCount());
    }
    document.setSendingCount(latest);
}

}  // namespace nolta::qm3100::bll
