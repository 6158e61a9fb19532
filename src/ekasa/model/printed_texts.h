#pragma once

#include <string>
#include <string_view>

#include "ekasa/model/chdu_document_filter.h"
#include "ekasa/model/receipt_data.h"

namespace nolta::EKasa {

/// The head of the report of unsent data messages, in code page 852. Raises the error of softwareId().
std::string unsentMessagesText(std::string_view cashRegisterCode, const ChduDocumentFilter& filter);

/// That report's entry for a receipt read back from its stored request, in code page 1250.
std::string receiptBodyText(const ReceiptData& receipt);

}  // namespace nolta::EKasa
