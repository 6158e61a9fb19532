/*
 * Turns a finished receipt into the row that the sales database keeps, and hands it to the summary
 * service by one of two roads. Both roads build the row with buildSaleRecord, so a sale stored
 * late has the same amounts, items and tenders as one stored at once. The late road then replaces
 * the state, times and UID before it stores. Texts of the receipt are converted from UTF-8 to
 * CP1250 on the way.
 */
#include "model/documents/sale_record.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vat_summary.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta::qm3100::bll {
namespace {

using EKasa::ReceiptType;

char letterOf(ReceiptType type)
{
    // Asked before the switch, whose default would otherwise file an invoice payment as an
    // ordinary receipt.
    if (EKasa::paysInvoice(type))
        return dal::letter::kInvoicePayment;
    switch (type) {
    case ReceiptType::Deposit:
        return dal::letter::kDeposit;
    case ReceiptType::Withdrawal:
        return dal::letter::kWithdrawal;
    case ReceiptType::Invalid:
        return dal::letter::kInvalid;
    default:
        return dal::letter::kReceipt;
    }
}

/// The NNNNN of YYMMDDNNNNN.
int numberWithinMonth(std::string_view uniqueNumber)
{
    constexpr std::size_t kFullLength = 11;
    constexpr std::size_t kDigits = 5;
    // A number too short to hold the date and all five digits counts as 1. A full one such as
    // 24051700042 gives its tail 00042, so 42; a tail that yields no number gives 0.
    if (uniqueNumber.size() < kFullLength)
        return 1;
    return leadingInt(uniqueNumber.substr(uniqueNumber.size() - kDigits)).value_or(0);
}

double amountOf(const EKasa::ReceiptData& data)
{
    const double amount = data.amount(true);
    // A withdrawal is negative whichever sign the receipt gives it: 20.00 and -20.00 both become
    // -20.00. Other types keep their own sign.
    return data.receiptType() == ReceiptType::Withdrawal ? -std::abs(amount) : amount;
}

void copyVat(const EKasa::VatSummary& summary, dal::SaleRecord& sale)
{
    // The pair is VAT first, then base, so each std::tie below must name its targets in that
    // order.
    const auto level = [&](EKasa::VatLevel index) { return std::pair(summary.vat(index), summary.base(index)); };
    std::tie(sale.bva, sale.tbb) = level(EKasa::kBasicLevel);
    std::tie(sale.rva, sale.tbr) = level(EKasa::kReducedLevel);
    std::tie(sale.va3, sale.tb3) = level(EKasa::kThirdLevel);
    std::tie(sale.va1o, sale.tb1o) = level(EKasa::kFormerBasicLevel);
    std::tie(sale.va2o, sale.tb2o) = level(EKasa::kFormerReducedLevel);
    std::tie(sale.va3o, sale.tb3o) = level(EKasa::kFormerThirdLevel);
    sale.tfa = summary.taxFreeBase();
    sale.vo = summary.extraAmount1();
    sale.voNeg = summary.extraAmount2();
}

dal::SaleItem saleItemOf(const EKasa::ReceiptItem& item, bool vatPayer)
{
    // Without a VAT payer the rate is 0, whatever rate code the item carries.
    return {
        .code = item.vatCode(),
        .amount = EKasa::signedAmount(item),
        .vat = static_cast<std::int16_t>(vatPayer ? EKasa::configuredVatRate(item.vatRateCode()) : 0),
        .name = utf8ToCp1250(item.name()),
        .mj = utf8ToCp1250(item.mText()),
        .quantity = item.quantity(),
    };
}

dal::TaxedRates configuredRates()
{
    using namespace EKasa;
    // Filled by position: the three current levels, then the three former ones.
    return {configuredVatRate(kBasicLevel),         configuredVatRate(kReducedLevel),
            configuredVatRate(kThirdLevel),         configuredVatRate(kFormerBasicLevel),
            configuredVatRate(kFormerReducedLevel), configuredVatRate(kFormerThirdLevel)};
}

/// When eKasa answered, by its own clock; the document's issue when the answer does not say.
std::tm registrationTime(const be::Receipt& receipt)
{
    const EKasa::RegistrationResult result = receipt.ekasaResponse();
    // tm_year counts from 1900, so a date left at zero falls back to the issue, while one in 2024
    // gives 124 and is used.
    return result.processDate().tm_year > 0 ? result.processDate() : receipt.receiptData->createDateIso();
}

}  // namespace

dal::SaleRecord buildSaleRecord(const be::Receipt& receipt, const dal::TenderAmounts& payments)
{
    const auto& data = *receipt.receiptData;
    const auto result = receipt.ekasaResponse();
    // Split by sign below: 0.02 gives rnd 0.02 and rndNeg 0, and -0.02 gives rnd 0 and rndNeg
    // -0.02. Their sum is the original value.
    const double rounding = data.effectiveTotal();
    // An accepted or offline receipt gets the counted state, any other the code of its result. The
    // times of issue and registration are not set here.
    dal::SaleRecord sale{
        .uid = result.idOrCode(),
        .okp = receipt.okp(),
        .uniqueNumber = receipt.billNumber(),
        .number = numberWithinMonth(receipt.billNumber()),
        .type = letterOf(data.receiptType()),
        .amount = amountOf(data),
        .isParagon = data.paragonNumber() != 0,
        .errCode = result.isOkOrOffline() ? dal::kCountedState : result.code(),
        .mailAddr = utf8ToCp1250(data.email()),
        .rnd = std::max(rounding, 0.0),
        .rndNeg = std::min(rounding, 0.0),
    };
    copyVat(EKasa::VatSummary(data.items(), receipt.vatPayer()), sale);
    for (const auto& [tag, value] : payments)
        sale.tenders.push_back({static_cast<std::uint16_t>(tag), value});
    for (const auto& item : data.items())
        sale.items.push_back(saleItemOf(item, receipt.vatPayer()));
    return sale;
}

void storeSale(dal::SummaryService& sales, std::string_view chduId, const be::Receipt& receipt,
               const dal::TenderAmounts& payments)
{
    sales.storeReceipt(chduId, receipt.vatPayer(), buildSaleRecord(receipt, payments), configuredRates(),
                       utf8ToCp1250(receipt.receiptData->extraText()));
}

bool storeMissingSale(dal::SummaryService& sales, std::string_view chduId, const be::Receipt& receipt,
                      const dal::TenderAmounts& payments, bool isOffline, dal::SummaryService::Patience patience)
{
    dal::SaleRecord sale = buildSaleRecord(receipt, payments);
    // Replaces the state taken from the stored answer, so that the sale counts even where that
    // answer carries an error code.
    sale.errCode = dal::kCountedState;
    sale.issuedAt = receipt.receiptData->createDateIso();
    // buildSaleRecord has already filled the UID from the answer, so it must be cleared here; the
    // registration time stays unset as well.
    if (isOffline)
        sale.uid.clear();
    else
        sale.registeredAt = registrationTime(receipt);
    return sales.storeMissingReceipt(chduId, receipt.vatPayer(), sale, configuredRates(),
                                     utf8ToCp1250(receipt.receiptData->extraText()), patience);
}

}  // namespace nolta::qm3100::bll
