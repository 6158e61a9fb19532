/*
 * Builds the JSON texts in which the POS gets its figures: the summary of the last document from
 * its `FullInfo`, and the daily and the bill report from `ClosureFigures`. The two reports share
 * helpers that turn the figures' maps into lists, and differ in how they treat rounding, registers
 * and the buy-back count. Returnable packaging runs through all of this: it is contained in the 0
 * % VAT entry, so it is taken out wherever it has a "VO" figure of its own. The figures are only
 * read, while the summary also needs the configured VAT rates.
 */
#include "model/pos/report_documents.h"

#include <cstdlib>
#include <vector>

#include "foundation/constants.h"
#include "foundation/escape_codes.h"
#include "foundation/json_writer.h"
#include "foundation/numbers.h"
#include "settings/configuration.h"
#include "storage/sale_record.h"
#include "storage/schema/item_codes.h"

namespace nolta::qm3100::bll {
namespace {

using dal::ClosureFigures;
using List = std::vector<Json::Object>;

// Reads up to the first character that is not a digit: "0012" gives 12, and a text without a
// leading number gives 0.
unsigned long long billNumberOf(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 10);
}

// A plain sum, so a buy-back lowers it only by being negative: 5.00 sold and -2.00 bought back
// give 3.00.
double packagingOf(const ClosureFigures& figures)
{
    return figures.packagingSale + figures.packagingBuyback;
}

/// Turnover that carries no VAT has no tax base either.
double baseOf(double rate, double gross, double tax)
{
    return rate != 0 ? gross - tax : 0;
}

// `gross` includes the tax, and the base is what remains: 12.30 with 2.30 tax gives 10.00. At rate
// 0 the base is 0, whatever the amount.
Json::Object vatEntry(double rate, double gross, double tax)
{
    return Json::Object()
        .add("vatRate", static_cast<int>(rate))
        .add("amount", formatAmount(gross))
        .add("tax", formatAmount(tax))
        .add("vatBase", formatAmount(baseOf(rate, gross, tax)));
}

Json::Object typedAmount(const auto& type, double amount)
{
    return Json::Object().add("type", type).add("amount", formatAmount(amount));
}

/// Returnable packaging is booked at 0 %, but reported apart from it.
List vatList(const ClosureFigures& figures)
{
    List list;
    // With 10.00 at 0 % and packaging of 3.00, the 0 % entry shows 7.00. The other rates keep
    // their full amount.
    for (const auto& [rate, total] : figures.vats)
        list.push_back(vatEntry(rate, rate != 0 ? total.amount : total.amount - packagingOf(figures), total.tax));
    return list;
}

List paymentList(const ClosureFigures& figures)
{
    List list;
    for (const auto& [tag, amount] : figures.payments)
        list.push_back(typedAmount(tag, amount));
    return list;
}

/// One total for each kind: first those that were never corrected, then the others with their corrections.
std::vector<dal::NegativeTotal> negativeTotals(const ClosureFigures& figures)
{
    std::vector<dal::NegativeTotal> totals;
    // A kind that also has corrections is skipped here, since the second loop adds its plain
    // total; listing it twice would inflate the sums.
    for (const auto& [name, total] : figures.negativeItems) {
        if (!figures.repairItems.contains(name))
            totals.push_back(total);
    }
    // Taken by value, because the plain total is added to the copy: 2 items for -4.00 and 1
    // correction for -1.00 become 3 for -5.00.
    for (auto [name, total] : figures.repairItems) {
        if (const auto plain = figures.negativeItems.find(name); plain != figures.negativeItems.end()) {
            total.count += plain->second.count;
            total.amount += plain->second.amount;
        }
        totals.push_back(total);
    }
    // The type later serves as an index into the tables of codes and names, so a total whose type
    // lies outside 0 to `kSaleCorrection` must be dropped first.
    std::erase_if(totals, [](const auto& total) {
        return total.negativeType < 0 || total.negativeType > dal::negative_type::kSaleCorrection;
    });
    return totals;
}

// Packaging buy-back is not among the totals of the maps and gets its own entry. The caller
// supplies the count: the daily report passes the number of lines, the bill report 1.
Json::Object negativeItems(const ClosureFigures& figures, int buybackCount)
{
    auto totals = negativeTotals(figures);
    if (figures.packagingBuyback != 0)
        totals.push_back({buybackCount, figures.packagingBuyback, dal::negative_type::kPackaging});

    List items;
    dal::NegativeTotal sum;
    for (const auto& [count, amount, type] : totals) {
        const auto index = static_cast<std::size_t>(type);
        items.push_back(
            typedAmount(kNegativeTypeCodes[index], amount).add("doc", kNegativeTypeNames[index]).add("count", count));
        // Adds up just what is listed, the buy-back included, so that the count and amount at the
        // end match the items.
        sum.count += count;
        sum.amount += amount;
    }
    return Json::Object().add("items", items).add("count", sum.count).add("amount", formatAmount(sum.amount));
}

/// The special registers break down the 0 % entry, so they are listed only with it.
bool listsRegisters(const ClosureFigures& figures)
{
    return figures.vats.contains(0) && !figures.specialRegulations.empty();
}

List dailyRegisters(const ClosureFigures& figures)
{
    // Without any VAT entry there are no receipts' figures to break down, and the rounding of
    // invoice payments is all that is listed.
    if (figures.vats.empty())
        return {typedAmount("RND", figures.invoiceRounding)};
    if (!listsRegisters(figures))
        return {};

    List list;
    for (const auto& [code, amount] : figures.specialRegulations) {
        if (code != dal::kRoundingRegister)  // That register lacks the rounding of invoice payments.
            list.push_back(typedAmount(code, amount));
    }
    // Takes the place of the register skipped above: 0.02 from receipts and -0.01 from invoice
    // payments give 0.01.
    list.push_back(typedAmount("RND", figures.receiptRounding + figures.invoiceRounding));
    list.push_back(typedAmount("VO", packagingOf(figures)));
    return list;
}

// Unlike the daily list, this one passes on the rounding register as it is and adds no total of
// its own.
List billRegisters(const ClosureFigures& figures)
{
    if (!listsRegisters(figures))
        return {};

    List list;
    for (const auto& [code, amount] : figures.specialRegulations)
        list.push_back(typedAmount(code, amount));
    list.push_back(typedAmount("VO", packagingOf(figures)));
    return list;
}

Json::Object salesEntry(char type, std::uint32_t count, double amount, double rounding)
{
    return Json::Object()
        .add("receiptType", type)
        .add("count", count)
        .add("amount", formatAmount(amount))
        .add("RND", formatAmount(rounding));
}

List dailySales(const ClosureFigures& figures)
{
    List list;
    for (const auto& [type, total] : figures.dailySales) {
        // Amount and rounding are shown apart. Invoice payments have both in fields of their own;
        // a receipt total already includes its rounding, which is therefore subtracted: 10.02 with
        // 0.02 rounding is listed as 10.00 and 0.02.
        if (type == dal::letter::kInvoicePayment)
            list.push_back(salesEntry(type, total.count, figures.invoicePayments, figures.invoiceRounding));
        else if (type == dal::letter::kReceipt)
            list.push_back(
                salesEntry(type, total.count, total.amount - figures.receiptRounding, figures.receiptRounding));
        else
            list.push_back(salesEntry(type, total.count, total.amount, 0));
    }
    return list;
}

// Used for the sums and for the VAT entry of a day without VAT figures, so that both show the same
// amount.
double invoiceTotal(const ClosureFigures& figures)
{
    return figures.invoicePayments + figures.invoiceRounding;
}

Json::Object dailySums(const ClosureFigures& figures)
{
    double gross = 0;
    double tax = 0;
    double base = 0;
    for (const auto& [rate, total] : figures.vats) {
        gross += total.amount;
        tax += total.tax;
        // `baseOf` gives 0 for the 0 % entry, so VAT-free turnover enters `gross` but not `base`.
        base += baseOf(rate, total.amount, total.tax);
    }
    // The check comes first because `at` throws when there is no 0 % entry.
    const double vatFree = figures.vats.contains(0) ? figures.vats.at(0).amount - packagingOf(figures) : 0;
    // Packaging stays in this total. With 100.00 gross, 0.02 receipt rounding and invoices of
    // 50.00 rounded by -0.01, the bills make 100.02, the invoices 49.99 and the day 150.01.
    const double receiptTotal = gross + figures.receiptRounding;
    return Json::Object()
        .add("billAmount", formatAmount(receiptTotal))
        .add("invoiceAmount", formatAmount(invoiceTotal(figures)))
        .add("dayAmount", formatAmount(receiptTotal + invoiceTotal(figures)))
        .add("vatBase", formatAmount(base))
        .add("tax", formatAmount(tax))
        .add("vatFree", formatAmount(vatFree))
        .add("VO", formatAmount(packagingOf(figures)))
        .add("round", formatAmount(figures.receiptRounding + figures.invoiceRounding));
}

}  // namespace

std::string buildSummaryJson(const be::FullInfo& document)
{
    // Matched with the document's amounts by position, so the configured rates must be in the
    // order of its levels.
    const auto rates = configurationLocator().vatRates;
    List vats;
    double gross = 0;
    for (std::size_t level = 0; level < be::FullInfo::kLevels; ++level) {
        vats.push_back(vatEntry(rates[level], document.amount[level], document.tax[level]));
        gross += document.amount[level];
    }
    // A document is either a bill or an invoice payment, and the other amount is 0. An invoice of
    // 50.00 with -0.01 rounding shows 49.99; without an invoice the amount stays 0 rather than
    // showing the rounding alone. The uid "GPS" also serves as the bill type.
    return Json::Object()
        .add("errCode", document.errCode)
        .add("billType", document.uid == "GPS" ? document.uid : document.billType)
        .add("billNumber", billNumberOf(document.billNumber))
        .add("billMonthNumber", stringToInt(document.billMonthNumber))
        .add("uid", document.uid)
        .add("okp", document.okp)
        .add("billAmount", formatAmount(document.invoiceAmount == 0 ? gross : 0))
        .add("invoiceAmount",
             formatAmount(isZero(document.invoiceAmount) ? 0 : document.invoiceAmount + document.round))
        .add("round", formatAmount(document.round))
        .add("VO", formatAmount(document.voAmount))
        .add("vats", vats)
        .toString();
}

// A day without VAT entries still gets one at 0 %, which carries the invoice total, so "vats" is
// not an empty list.
std::string buildDailyReportJson(const ClosureFigures& figures)
{
    return Json::Object()
        .add("name", "dailyReport")
        .add("dailyCloseNumber", figures.dailyCloseNumber)
        .add("dateFrom", figures.from.date)
        .add("dateTo", figures.to.date)
        .add("dailySales", dailySales(figures))
        .add("dailySums", dailySums(figures))
        .add("vats", figures.vats.empty() ? List{vatEntry(0, invoiceTotal(figures), 0)} : vatList(figures))
        .add("specialRegulations", dailyRegisters(figures))
        .add("negativeItems", negativeItems(figures, figures.packagingBuybackLines))
        .add("payments", paymentList(figures))
        .toString();
}

std::string buildBillReportJson(const ClosureFigures& figures)
{
    // No such document was found. `shapedAnswer` recognises this value and sends a framed
    // command's answer as a lone NAK.
    if (figures.uniqueNumber.empty())
        return std::string(1, kNak);
    return Json::Object()
        .add("name", "billReport")
        .add("version", "1.0.0")
        .add("billType", figures.billType)
        .add("billNumber", billNumberOf(figures.uniqueNumber))
        .add("billMonthNumber", figures.number)
        .add("receiptId", figures.transactionId)
        .add("uid", figures.uid)
        .add("okp", figures.okp)
        .add("email", figures.mailAddr)
        .add("dateCreate", figures.date)
        .add("dateRegister", figures.dateReg)
        .add("billAmount", formatAmount(figures.invoicePayments == 0 ? figures.amount : 0))
        .add("invoiceAmount", formatAmount(figures.invoicePayments))
        .add("round", formatAmount(figures.round))
        .add("VO", formatAmount(packagingOf(figures)))
        .add("vats", vatList(figures))
        .add("specialRegulations", billRegisters(figures))
        .add("negativeItems", negativeItems(figures, 1))  // A document's buy-back counts once, however many lines.
        .add("payments", paymentList(figures))
        .toString();
}

}  // namespace nolta::qm3100::bll
