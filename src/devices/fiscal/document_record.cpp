#include "devices/fiscal/document_record.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "devices/chdu/stored_document.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vat_summary.h"
#include "intake/receipt.h"

namespace nolta::qm3100::dal {
namespace {

using be::FullInfo;

void setLevels(FullInfo& record, const EKasa::VatSummary& summary)
{
    for (EKasa::VatLevel level = 0; level < EKasa::kVatLevelCount; ++level) {
        const auto index = static_cast<std::size_t>(level);
        record.vatRate[index] = static_cast<std::uint16_t>(EKasa::configuredVatRate(level));
        record.amount[index] = summary.base(level) + summary.vat(level);
        record.tax[index] = summary.vat(level);
    }
    record.amount[EKasa::kTaxFreeLevel] = summary.taxFreeBase();
    record.voAmount = summary.extraAmount1() + summary.extraAmount2();
}

/// Everything but the identifiers and the rounding.
void setFigures(FullInfo& record, const EKasa::ReceiptData& data, bool vatPayer)
{
    record.billType = EKasa::kReceiptTypeNames.name(data.receiptType());
    record.billMonthNumber = fmt::format("{:05}", data.receiptNumber());
    record.setDateTime(data.createDateIso());
    if (EKasa::listsItems(data.receiptType()))
        setLevels(record, EKasa::VatSummary(data.items(), vatPayer));
    else if (EKasa::paysInvoice(data.receiptType()))
        record.invoiceAmount = data.amount(true);
}

/// The POS sees the rounding as turnover without VAT, and not as part of a paid invoice.
void setRounding(FullInfo& record, const EKasa::ReceiptData& data)
{
    const bool paysInvoice = EKasa::paysInvoice(data.receiptType());
    if (!paysInvoice && !EKasa::listsItems(data.receiptType()))
        return;
    record.round = data.effectiveTotal();
    record.amount[EKasa::kTaxFreeLevel] += record.round;
    if (paysInvoice)
        record.invoiceAmount -= record.round;
}

std::string uidInAnswer(std::string_view stored)
{
    constexpr std::string_view kMarker = "ReceiptData Id=\"";
    const std::size_t marker = stored.find(kMarker);
    if (marker == std::string_view::npos)
        return FullInfo::kNone;
    const std::string_view rest = stored.substr(marker + kMarker.size());
    return std::string(rest.substr(0, rest.find('"')));
}

/// `vatPayer` decides at which levels the items count.
FullInfo recordOf(const be::Receipt& receipt, bool vatPayer)
{
    FullInfo record = be::defaultFullInfo();
    const EKasa::RegistrationResult result = receipt.ekasaResponse();
    if (!result.isOkOrOffline()) {
        record.errCode = static_cast<std::int16_t>(result.code());
        return record;
    }

    if (receipt.isLocationDocument()) {
        record.uid = FullInfo::kLocation;
    } else {
        record.uid = result.isOnline() ? result.idOrCode() : FullInfo::kOffline;
        record.okp = receipt.okp();
        record.billNumber = receipt.billNumber();
    }
    if (receipt.receiptData) {
        setFigures(record, *receipt.receiptData, vatPayer);
        setRounding(record, *receipt.receiptData);
    }
    return record;
}

}  // namespace

FullInfo recordOfReceipt(const be::Receipt& receipt)
{
    return recordOf(receipt, receipt.vatPayer());
}

FullInfo recordOfRequest(const be::Receipt& receipt)
{
    return recordOf(receipt, true);
}

FullInfo recordOfStoredDocument(std::string_view stored, std::string_view billNumber)
{
    FullInfo record = be::defaultFullInfo();
    const be::Receipt receipt = extractReceipt(stored, billNumber);
    if (receipt.billNumber().empty())
        return record;

    record.uid = uidInAnswer(stored);
    if (receipt.receiptData) {
        record.billNumber = billNumber;
        record.okp = receipt.receiptData->okp();
        setFigures(record, *receipt.receiptData, true);
    }
    return record;
}

}  // namespace nolta::qm3100::dal
