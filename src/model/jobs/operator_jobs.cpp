/*
 * Turns the operator's entries into job text: an opening sequence, the records, then kEsce. The
 * cash documents share the helpers for payment records and signature lines, and a reversed
 * document is the same job with negative amounts. Money stays in whole cents until it is
 * formatted, so sums are exact. Locations and closures are built by free functions that keep no
 * state.
 */
#include "model/jobs/operator_jobs.h"

#include <numeric>

#include <fmt/core.h>

#include "ekasa/model/location.h"
#include "foundation/date_time.h"
#include "foundation/escape_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/conversion/hex_escapes.h"

namespace nolta::qm3100::bll {
namespace {

constexpr int kAxisDecimals = 10;
constexpr Cents kEuro = 100;
const std::string kRule = repeatChar(40, '-') + "\r\n";

/// Without the characters that mean something in a job.
std::string plain(std::string text)
{
    std::erase_if(text, [](char c) { return isControlByte(c) || c == '^' || c == '~'; });
    return text;
}

// Checks for emptiness after cleaning, so a text of nothing but removed characters leaves no blank
// line.
std::string lineOf(const std::string& text)
{
    const std::string line = plain(text);
    return line.empty() ? "" : line + "\r\n";
}

std::string ending(const Signature& signature)
{
    return lineOf(signature.preparedBy) + lineOf(signature.note) + kEsce;
}

// The record number is the index plus one: 500 cents in tenders[2] with sign -1 become a P3 record
// of minus five euros. Unused tenders give no record. The width is a minimum, so a longer amount
// is never cut.
std::string paymentRecords(const TenderCents& tenders, int sign, int width)
{
    std::string records;
    for (std::size_t i = 0; i < tenders.size(); ++i) {
        if (tenders[i] != 0)
            records += fmt::format("\033P{} {:>{}} EUR\r\n", i + 1, centsText(sign * tenders[i]), width);
    }
    return records;
}

// Converts before cleaning, so that plain, which goes byte by byte, sees one byte per character.
std::string field(std::string_view code, std::string_view utf8)
{
    return utf8.empty() ? "" : fmt::format("{}{}^k\r\n", code, plain(utf8ToCp1250(utf8)));
}

std::string locationFields(const EKasa::Location& location)
{
    if (const auto* gps = dynamic_cast<const EKasa::Gps*>(&location))
        return field("^GX", formatFixed(gps->axisX(), kAxisDecimals)) +
               field("^GY", formatFixed(gps->axisY(), kAxisDecimals));
    if (const auto* address = dynamic_cast<const EKasa::Address*>(&location))
        return field("^AM", address->municipality()) + field("^AS", address->streetName()) +
               field("^AB", address->buildingNumber()) + field("^AP", address->postalCode()) +
               field("^AN", address->propertyRegistrationNumber());
    // The cast is to a reference, so a location of any further kind throws std::bad_cast here.
    return field("^O", dynamic_cast<const EKasa::Other&>(location).text());
}

std::time_t lastDayOfMonth(std::time_t anyDay)
{
    const std::tm day = localTime(anyDay);
    // Day 0 of the next month is the last day of this one, provided fromLocalTime normalises as
    // mktime does: for February 2024 it gives 29 February. In December the month becomes 12 and
    // carries into the next year.
    return platform::fromLocalTime({.tm_mday = 0, .tm_mon = day.tm_mon + 1, .tm_year = day.tm_year});
}

std::string rangeCommand(const be::Interval& interval)
{
    // Numbers win over dates when an interval has both.
    if (interval.has(be::Interval::kNumbers))
        return fmt::format("{}{}\r{}\r", kEscXS, plain(interval.fromNumber), plain(interval.toNumber));
    // Without an end date the range runs from the given day to the end of its month, so 1 February
    // 2024 gives 20240201 and 20240229.
    const std::time_t to = interval.has(be::Interval::kDates) ? interval.to : lastDayOfMonth(interval.from);
    return kEscXD + formatTime(localTime(interval.from), "%Y%m%d\r") + formatTime(localTime(to), "%Y%m%d\r");
}

}  // namespace

// Two 50 euro notes and three 20 cent coins make 100 * 100 + 60 = 10060 cents.
Cents countedTotal(std::span<const CountedMoney> euros, std::span<const CountedMoney> cents)
{
    const auto add = [](Cents sum, const CountedMoney& money) { return sum + Cents{money.faceValue} * money.count; };
    return kEuro * std::accumulate(euros.begin(), euros.end(), Cents{0}, add) +
           std::accumulate(cents.begin(), cents.end(), Cents{0}, add);
}

void CashPrintout::printMoneyOperation(const TenderCents& tenders, const Signature& signature, bool withdrawal)
{
    const int sign = withdrawal ? -1 : 1;
    const Cents total = std::accumulate(tenders.begin(), tenders.end(), Cents{0});
    text_ = (withdrawal ? kEscv : kEscV) + "^t" + paymentRecords(tenders, sign, 1);
    // The total is summed from the tenders, so it agrees with the records above it.
    text_ += fmt::format("{} {}\r\n", kEsck, centsText(sign * total)) + ending(signature);
}

void CashPrintout::printInvoicePayment(const InvoicePayment& payment)
{
    const int sign = payment.cancellation ? -1 : 1;
    // Taken from the payment itself, not summed from its tenders.
    const std::string amount = centsText(sign * payment.amount);
    text_ = fmt::format("{}^t ^I{}^k\r\n", kEscB, plain(payment.invoiceNumber));
    // An octal escape ends after three digits, so these are ESC followed by 9ANN or 0NNN. ESC
    // counts towards the width of 29, which leaves 24 spaces in front.
    text_ += fmt::format("{:>29}{:>8} EUR\r\n", payment.cancellation ? "\0339ANN" : "\0330NNN", amount);
    text_ += fmt::format("{} {:>8}\r\n", kEsck, amount) + paymentRecords(payment.tenders, sign, 8);
    if (!payment.customer.empty())
        text_ += lineOf("Odberateľ: "_cp1250 + payment.customer);
    text_ += ending(payment.signature);
}

void CashPrintout::printCoinCounting(std::span<const CountedMoney> euros, std::span<const CountedMoney> cents)
{
    text_ = kEscn + "\r\n" + kRule;
    text_ += fmt::format("{:<21}{}", "MINCOVKA", formatTime(localNow(), "%d.%m.%Y %H:%M:%S\r\n")) + kRule;

    const auto list = [&](std::span<const CountedMoney> money, std::string_view unit, Cents unitValue) {
        for (const auto& [faceValue, count] : money) {
            if (count <= 0)
                continue;
            const Cents value = unitValue * faceValue * count;
            // Sums of euro face values are whole euros and print without decimals; cent sums go
            // through centsText.
            const std::string sum = unitValue == kEuro ? std::to_string(value / kEuro) : centsText(value);
            // The columns give way at the left to a sum longer than its own.
            text_ +=
                fmt::format("{:>40}\r\n", fmt::format("{} {:<4} x  {:>7} ks = {:>8} EUR", faceValue, unit, count, sum));
        }
    };
    list(euros, "EUR", kEuro);
    list(cents, "CENT", 1);

    text_ += kRule + fmt::format("Celkom{:>30} EUR\r\n", centsText(countedTotal(euros, cents))) + kRule;
    // Hex escapes are resolved first, so the bytes they yield are converted too.
    text_ += cp852ToAnsi(dal::parseHexEscapes(config_.footer)) + kEsce;  // A job is converted when it is printed.
}

std::string locationJob(const EKasa::Location& location)
{
    return kEscG + "\r\n" + locationFields(location) + kEsce;
}

std::string closureJob(dal::ClosureKind kind, const be::Interval& interval)
{
    switch (kind) {
    case dal::ClosureKind::Daily:
        return kEscd + kEsce;
    case dal::ClosureKind::Monthly:
        return kEscm + kEsce;
    case dal::ClosureKind::Range:
        return rangeCommand(interval) + kEsce;
    // Any kind not named above also ends up here.
    default:
        return kEscx + kEsce;
    }
}

}  // namespace nolta::qm3100::bll
