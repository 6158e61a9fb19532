/*
 * Readies a parsed receipt for registration and printing. settleReceipt reshapes the text and
 * yields the tenders, stampReceipt numbers the receipt and its data, and requirePrintable then
 * runs the conversion as a trial. The same convertReceipt makes the final printout once ekasaText
 * is filled.
 */
#include "model/documents/preparation.h"

#include <algorithm>
#include <vector>

#include "ekasa/model/receipt_data.h"
#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/job_language.h"
#include "model/documents/cash_rounding.h"
#include "model/documents/numbering.h"
#include "model/documents/printed_text.h"

namespace nolta::qm3100::bll {

void removeInfoQueries(be::Receipt& document, const Configuration& config)
{
    if (!config.delESCI)
        return;
    // Removal joins the bytes on either side: ESC, ESC I, # becomes ESC #, so the check must
    // follow it.
    document.text = replaceAll(document.text, kEscI, "");
    if (contains(document.text, kEscHash))
        refuseSequence();
    if (sequenceMatches(document.sequence, kEscI))  // What follows the query leads the job now.
        document.sequence = dal::findLeadingSequence(document.text);
}

dal::Tenders settleReceipt(be::Receipt& receipt, const Configuration& config)
{
    if (config.fixedFormatting)
        formatItems(receipt, config.pricePrecision, config.quantityPrecision);
    // Comes after formatItems, because removing bytes would shift the offsets in itemRecords.
    removeInfoQueries(receipt, config);
    return validateBill(receipt, config);
}

void stampReceipt(be::Receipt& receipt, std::uint32_t number, bool vatPayer, const Configuration& config)
{
    EKasa::ReceiptData& data = *receipt.receiptData;
    data.assignReceiptNumber(number);
    receipt.setBillNumber(documentNumber(data.createDateIso(), number));
    if (config.printer.test) {
        receipt.markAsInvalidDocument();
        // With this type hasQrCode is false, so ekasaBlock prints no QR code in test mode.
        data.storeReceiptType(EKasa::ReceiptType::Invalid);
    }
    receipt.setVatPayer(vatPayer);
}

void requirePrintable(const be::Receipt& receipt, const dal::Tenders& tenders, const dal::Px2100ReceiptParser& parser)
{
    // The conversion also obeys a total record where the reader sees none, such as within an item.
    const std::vector<std::string> totals = convertReceipt(receipt, tenders, parser).totals;
    const std::string registered = formatAmount(receipt.receiptData->amount(false));
    const auto isRegistered = [&](const std::string& total) {
        // Totals are compared as text, so a negative zero must be made equal to 0.00.
        return (total == "-0.00" ? "0.00" : total) == registered;
    };
    // An empty list passes; two totals are refused even when both equal the registered amount.
    if (totals.size() > 1 || !std::ranges::all_of(totals, isRegistered))
        refuseSequence();
}

dal::Printout convertReceipt(const be::Receipt& receipt, const dal::Tenders& tenders,
                             const dal::Px2100ReceiptParser& parser)
{
    return parser.convert(ansiToCp852(receipt.text), receipt.ekasaText, receipt.receiptData->issueDate(), tenders);
}

}  // namespace nolta::qm3100::bll
