#pragma once

#include <string_view>

#include "intake/conversion/printout.h"
#include "intake/receipt.h"
#include "storage/sale_record.h"
#include "storage/summary_service.h"

namespace nolta::qm3100::bll {

/// What the sales database keeps of a document that has been numbered, rounded and sent to eKasa.
/// The receipt must have receipt data. `payments` are those of its `Printout`, so that they agree with the paper.
dal::SaleRecord buildSaleRecord(const be::Receipt& receipt, const dal::TenderAmounts& payments);

/// Stores that record with the configured VAT rates and the POS's transaction identifier. Raises what the store raises.
void storeSale(dal::SummaryService& sales, std::string_view chduId, const be::Receipt& receipt,
               const dal::TenderAmounts& payments);

/// Stores the record of a document that stands, unless the database holds it already, with the times of its issue and
/// registration, however late it comes. An offline one is stored without its UID, whatever answer the CHDU keeps with
/// it. Returns whether it stored it.
bool storeMissingSale(dal::SummaryService& sales, std::string_view chduId, const be::Receipt& receipt,
                      const dal::TenderAmounts& payments, bool isOffline,
                      dal::SummaryService::Patience patience = dal::SummaryService::Patience::Usual);

}  // namespace nolta::qm3100::bll
