/*
 * Composes the report of unsent messages from a head, which names the cash register, the software
 * and the filter in use, and one entry for each receipt. The head is put together in UTF-8 and
 * converted to code page 852 in one go at the end. An entry is assembled from pieces that are
 * already in code page 1250, so text with accents has to be converted before it is joined on. The
 * receipt's type decides which pieces appear and in what order.
 */
#include "ekasa/model/printed_texts.h"

#include <fmt/format.h>

#include "ekasa/model/software_id.h"
#include "ekasa/model/vat_summary.h"
#include "foundation/date_time.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta::EKasa {
namespace {

constexpr int kReportWidth = 40;

std::string line(const std::string& text)
{
    return text + "\r\n";
}

std::string momentText(const ChduDocumentFilter& filter, const ChduDocumentFilter::Bound& bound)
{
    const std::chrono::year_month_day date{bound.date};
    const std::chrono::hh_mm_ss time{bound.time};
    // Only the parts that the filter limits are written, without leading zeros and each with a
    // space after it: 5 March 2024 at 07:09 gives "2024.3.5 7:9 ".
    std::string text;
    if (filter.hasDateRange())
        text += fmt::format("{}.{}.{} ", int{date.year()}, unsigned{date.month()}, unsigned{date.day()});
    if (filter.hasTimeRange())
        text += fmt::format("{}:{} ", time.hours().count(), time.minutes().count());
    return text;
}

std::string filterText(const ChduDocumentFilter& filter)
{
    std::string text = "FILTER: ";
    // A limit on days alone reads "FILTER: 2024.3.5 - 2024.3.9 ", and numbers from 5 to 120 add
    // "00005 - 00120". Without limits just the label remains.
    if (filter.hasDateRange() || filter.hasTimeRange())
        text += momentText(filter, filter.from()) + "- " + momentText(filter, filter.to());
    if (filter.hasNumberRange())
        text += fmt::format("{:05} - {:05}", filter.from().number, filter.to().number);
    return text;
}

std::string itemLine(const ReceiptItem& item)
{
    const std::string rate = vatRateText(item.vatRateCode());
    // The name is converted before it is padded, so that one byte is one character and the columns
    // line up. A rate text such as 20.00 is cut to 20; one without a point is kept whole, since
    // find() then gives npos.
    return fmt::format("{};{:7.3f};{:>2};{:7.2f}\r\n", padRight(utf8ToCp1250(item.name()), 21), item.quantity(),
                       rate.substr(0, rate.find('.')), item.price());
}

/// The figures are those that the stored request states, since they are what the server will be told.
std::string vatLines(const ReceiptData& receipt)
{
    // The summary tells only which VAT levels occur among the items, and so which lines are
    // printed; the amounts come from the stored request.
    const VatSummary summary(receipt.items(), true);
    const StoredVatAmounts& stored = receipt.storedVatAmounts();
    const auto levelLine = [&](VatLevel level) {
        return fmt::format("{:.2f};{};{:.2f}\r\n", stored.base[level], configuredVatRate(level), stored.vat[level]);
    };
    std::string text;
    if (summary.hasBasicLevelItem())
        text += levelLine(kBasicLevel);
    if (summary.hasReducedLevelItem())
        text += levelLine(kReducedLevel);
    if (summary.hasTaxFreeLevelItem())
        text += fmt::format("{:.2f};0;0.00\r\n", stored.base[kTaxFreeLevel]);
    return text;
}

std::string itemLines(const ReceiptData& receipt)
{
    std::string text;
    for (const ReceiptItem& item : receipt.items())
        text += itemLine(item);
    // Lines with the VAT amounts follow the items only before the change-over.
    return isBeforeVatChangeOver() ? text + vatLines(receipt) : text;
}

std::string referenceLines(const ReceiptData& receipt)
{
    std::string text;
    for (const ReceiptItem& item : receipt.items()) {
        if (!item.referenceReceiptId().empty())
            text += line(item.referenceReceiptId());
    }
    return text;
}

}  // namespace

std::string unsentMessagesText(std::string_view cashRegisterCode, const ChduDocumentFilter& filter)
{
    const std::string rule = line(repeatChar(kReportWidth, '-'));
    std::string text = rule + line("      NEODOSLANÉ DATOVÉ SPRÁVY") + rule;
    text += fmt::format("KP: {}\r\nSWID:\r\n{}\r\n", cashRegisterCode, softwareId());
    text += formatTime(localNow(), "Dátum: %d.%m.%Y  Čas: %H:%M:%S\r\n");
    text += line(filterText(filter)) + rule;
    // The conversion covers the whole head, so nothing added above may be in another code page.
    return utf8ToCp852(text);
}

std::string receiptBodyText(const ReceiptData& receipt)
{
    const std::string number = fmt::format("{:05}\r\n", receipt.receiptNumber());
    const std::string created = line(receipt.createDate());
    const std::string invoice = line(receipt.invoiceNumber());
    const std::string amount = line(formatFixed(receipt.amount(false), 2));
    const std::string references = referenceLines(receipt);
    // Paragon entries give the creation date here, after the paragon's number and issue date, and
    // not beside the receipt number.
    const std::string paragon = fmt::format("{:05}\r\n", receipt.paragonNumber()) + line(receipt.issueDate()) + created;

    // There is no default branch, so a compiler can warn when a new type is not handled. None ends
    // in an empty text.
    switch (receipt.receiptType()) {
    case ReceiptType::Receipt:
        return number + created + itemLines(receipt) + amount + references;
    case ReceiptType::Invoice:
        return number + created + invoice + amount;
    case ReceiptType::Invalid:
        return number + "NEPLATNÝ DOKLAD\r\n"_cp1250 + created + itemLines(receipt) + amount + references;
    case ReceiptType::Withdrawal:
        return number + created + "VÝBER\r\n"_cp1250 + amount;
    case ReceiptType::Deposit:
        return number + created + "VKLAD\r\n" + amount;
    case ReceiptType::ParagonReceipt:
        return number + itemLines(receipt) + amount + references + paragon;
    case ReceiptType::ParagonInvoice:
        return number + itemLines(receipt) + amount + invoice + references + paragon;
    case ReceiptType::None:
        break;
    }
    return {};
}

}  // namespace nolta::EKasa
