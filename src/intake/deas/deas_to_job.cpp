/*
 * Converts a DEAS bill into a job text: a receipt with its items, or a title and number for an
 * invoice, then the total and its payment. `deasToPrintJob` reads all items into `Line` records
 * first, so a bad item throws before any text is built. Amounts and discounts are summed in whole
 * cents, which keeps the total exact. The item codes follow from the position of a rate in
 * `VatRates`.
 */
#include "intake/deas/deas_to_job.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/deas/deas_error.h"
#include "intake/job_language.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

using Cents = std::int64_t;

/// Types that differ only in their number give the same document.
enum class DocumentType {
    Receipt2 = 2,
    Receipt3 = 3,
    CreditNote = 4,
    InvoicePayment5 = 5,
    AdvancePayment = 11,
    InvoicePayment15 = 15,
    ProformaPayment = 16,
};

struct LevelCodes {
    std::string_view sale;
    std::string_view discount;
};

/// The item codes of the rates DPH1 to DPH7.
constexpr std::array<LevelCodes, 7> kLevelCodes = {{
    {"1NNN", "4BNN"},
    {"2NNN", "5BNN"},
    {"3NNN", "6BNN"},
    {"GNNN", "HBNN"},
    {"1NNR", "4BNR"},
    {"2NNR", "5BNR"},
    {"GNNR", "HBNR"},
}};

int parseInteger(std::string_view field, std::string_view meaning)
{
    if (const auto value = leadingInt(field))
        return *value;
    throw Deas::Error(fmt::format("the {} is not a number", meaning));
}

Cents toCents(std::string_view field)
{
    const double cents = parseDouble(field) * 100;
    // The limit, about 21.4 million euros either way, is checked before rounding; the 64-bit type
    // leaves room for summing many lines.
    if (std::abs(cents) > std::numeric_limits<std::int32_t>::max())
        throw Deas::Error("an amount is out of range");
    // 0.29 * 100 falls just below 29 in binary, so cutting instead of rounding would lose a cent.
    return std::llround(cents);
}

double toEuros(Cents cents)
{
    return static_cast<double>(cents) / 100;
}

const LevelCodes& levelCodes(int rate, const VatRates& vatRates)
{
    // The first match wins: with the rates 20, 10, 0, 0, 0, 0, 0 a rate of 0 takes the third
    // entry, "3NNN".
    const auto level = std::ranges::find(vatRates, rate);
    if (level == vatRates.end())
        throw Deas::Error("Invalid DEAS VAT value");
    return kLevelCodes.at(static_cast<std::size_t>(level - vatRates.begin()));
}

/// An item record with its fields read as numbers.
struct Line {
    // Points into the `DeasItem`, so the bill must outlive the line.
    std::string_view name;
    double quantity;
    double unitPrice;
    Cents amount;
    Cents discount;
    LevelCodes codes;
};

Line readLine(const DeasItem& item, const VatRates& vatRates)
{
    // A marked line of 3 at 2.00 for 6.00 becomes 1 at 6.00, so quantity times price still gives
    // the amount.
    const bool singleUnit = parseDouble(item.singleUnitMark) != 0;
    const Cents amount = toCents(item.amount);
    return {
        .name = item.name,
        .quantity = singleUnit ? 1 : parseDouble(item.quantity),
        .unitPrice = singleUnit ? toEuros(amount) : parseDouble(item.unitPrice),
        .amount = amount,
        .discount = toCents(item.discount),
        .codes = levelCodes(parseInteger(item.vatRate, "VAT rate"), vatRates),
    };
}

std::string amountRecord(std::string_view code, Cents amount, int width)
{
    return fmt::format("{}{}{:{}.2f} EUR\r\n", kEsc, code, toEuros(amount), width);
}

std::string saleText(const Line& line)
{
    return fmt::format("^D{}^k\r\n^Q{:6.2f}^k^M x^k^J{:7.2f}^k{}", line.name, line.quantity, line.unitPrice,
                       amountRecord(line.codes.sale, line.amount, 8));
}

std::string discountText(const Line& line)
{
    // The check avoids a division by zero. The percentage is only for reading: 1.55 off 10.00
    // prints as 16 %, while the record carries -1.55.
    const double percent =
        line.amount == 0 ? 0 : 100 * static_cast<double>(line.discount) / static_cast<double>(line.amount);
    return fmt::format("^D{} {:3}%^k ^Q1^M x^k{:12}{}", "Zľava"_cp1250, std::llround(percent), "",
                       amountRecord(line.codes.discount, -line.discount, 8));
}

std::string receiptText(const std::vector<Line>& lines)
{
    std::string text = kEscb + "^t\r\n";
    text += "Názov            Suma   hlad.   Suma \r\n"_cp1250;
    text += "Množstvo    JC  bez DPH  DPH    s DPH\r\n"_cp1250;
    text += "----------------------------------------\r\n";
    for (const Line& line : lines) {
        text += saleText(line);
        if (line.discount != 0)
            text += discountText(line);
    }
    return text;
}

std::string invoiceRecord(const DeasHeader& header, std::string_view code, Cents total)
{
    std::string number = header.documentSeries;
    // isspace needs an unsigned char, as code page bytes above 127 can be negative in a plain
    // char.
    std::erase_if(number, [](unsigned char c) { return std::isspace(c) != 0; });
    // Going through an integer drops leading zeros: series "AB" and number "00000123" give
    // "AB123", which 8 blanks then pad to 13.
    number += std::to_string(parseInteger(header.documentNumber, "document number"));
    return fmt::format("^I{}^k{}{}", number, repeatChar(13 - static_cast<int>(number.size()), ' '),
                       amountRecord(code, total, 10));
}

std::string invoiceText(const DeasHeader& header, DocumentType type, Cents total)
{
    const auto payment = [&](const std::string& title) {
        return title + "Dobropis k faktúre \r\nČislo "_cp1250 + invoiceRecord(header, kPaidInvoiceCode, total);
    };
    switch (type) {
    case DocumentType::CreditNote:
        return "Dobropis k faktúre \r\nČíslo "_cp1250 + invoiceRecord(header, kCreditNoteCode, total);
    case DocumentType::InvoicePayment5:
    case DocumentType::InvoicePayment15:
        return payment("Hotovostná platba faktúry\r\n"_cp1250);
    case DocumentType::AdvancePayment:
        return payment("Hotovostná platba zálohovej faktúry\r\n"_cp1250);
    case DocumentType::ProformaPayment:
        return payment("Hotovostná platba proforma faktúry\r\n"_cp1250);
    default:
        return {};
    }
}

bool isInvoiceBill(DocumentType type)
{
    // Any type but 2 and 3 takes the invoice layout. One outside the enum does too, and
    // `invoiceText` gives it no title or number.
    return type != DocumentType::Receipt2 && type != DocumentType::Receipt3;
}

}  // namespace

std::string deasToPrintJob(const DeasBill& bill, const VatRates& vatRates)
{
    const DocumentType type{parseInteger(bill.header.documentType, "document type")};

    std::vector<Line> lines;
    // With items the total comes from them alone: 10.00 less 1.55 adds 8.45, even on an invoice
    // bill, which prints no items.
    Cents total = bill.items.empty() ? toCents(bill.shortRecord.amount) : 0;
    for (const DeasItem& item : bill.items) {
        const Line& line = lines.emplace_back(readLine(item, vatRates));
        total += line.amount - line.discount;
    }
    // The sign is turned after summing, so both records below carry the negative amount.
    if (type == DocumentType::CreditNote)
        total = -total;

    const std::string body =
        isInvoiceBill(type) ? kEscB + "^t\r\n" + invoiceText(bill.header, type, total) : receiptText(lines);
    // The same total fills the "k" record and the "P1" record, whose ESC P is what `JobCursor`
    // looks for as a payment.
    return body + amountRecord("k", total, 10) + amountRecord("P1", total, 12) + kEsce;
}

}  // namespace nolta::qm3100::dal
