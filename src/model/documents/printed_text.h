#pragma once

#include <string>
#include <string_view>

#include "devices/link/printer.h"
#include "intake/receipt.h"

namespace nolta::qm3100::bll {

/// Replaces each item record of the job text by the same item in fixed columns.
/// It relies on where the reader found the records, so it must be the first change to the text.
void formatItems(be::Receipt& receipt, int pricePrecision, int quantityPrecision);

/// Receipts and invoice payments have one, void documents never.
bool hasQrCode(const be::Receipt& receipt);

/// What a customer's phone reads: the UID or, for an offline document, all that is needed to find it later.
std::string qrText(const be::Receipt& receipt, std::string_view cashRegisterCode);

/// The printer commands for a QR code in the middle of the paper.
std::string centredQrCode(const dal::IPrinter& printer, std::string_view text);

/// What is printed under a document that stands: its codes and, for a sale, its QR code.
std::string ekasaBlock(const be::Receipt& receipt, std::string_view cashRegisterCode, const dal::IPrinter& printer);

/// The entry of a stored document in the report of unsent ones, in code page 852.
std::string unsentDocumentText(const be::Receipt& document, std::string_view cashRegisterCode,
                               const dal::IPrinter& printer);

}  // namespace nolta::qm3100::bll
