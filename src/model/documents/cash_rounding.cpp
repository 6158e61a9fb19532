/*
 * Settles a receipt's total once its cash share is rounded to five cents, counting in whole cents
 * and returning to euros for the results. Payments become tenders, cash is whatever the other
 * tenders leave of the total, and the difference that rounding makes goes into the job as an item,
 * into the cash tender and into the total.
 */
#include "model/documents/cash_rounding.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "ekasa/model/receipt_data.h"
#include "foundation/errors.h"
#include "intake/readers/esc_item_parser.h"
#include "platform/calendar.h"

namespace nolta::qm3100::bll {
namespace {

using EKasa::ReceiptData;
using EKasa::ReceiptType;

constexpr Cents kSmallestCoin = 5;
constexpr double kBeyondAnyAmount = 1e12;

[[noreturn]] void refuseTotal()
{
    throw FmException(errc::kInvalidData, "Total amount is not valid");
}

double toEuros(Cents amount)
{
    return static_cast<double>(amount) / 100;
}

bool movesCash(const ReceiptData& data)
{
    return data.receiptType() == ReceiptType::Deposit || data.receiptType() == ReceiptType::Withdrawal;
}

/// A deposit's and a withdrawal's payments are printed with the sign of their kind, whichever the job gave.
double signedPayment(const ReceiptData& data, double amount)
{
    if (!movesCash(data) || amount == 0)
        return amount;
    return std::copysign(amount, data.receiptType() == ReceiptType::Deposit ? 1 : -1);
}

dal::Tenders tendersOf(const ReceiptData& data, int roundingTender)
{
    dal::Tenders tenders;
    Cents others = 0;
    int tender = 0;
    for (const double payment : data.payments()) {
        const Cents amount = toCents(signedPayment(data, payment));
        tenders.tenderAmounts[++tender] = toEuros(amount);
        others += tender == roundingTender ? 0 : amount;
    }
    tenders.otherTendersTotal = toEuros(others);
    return tenders;
}

bool isRounded(const ReceiptData& data, Cents cash, const Configuration& config)
{
    // A job that brings its own rounding item is not rounded a second time.
    const bool roundsItself =
        std::ranges::count(data.items(), EKasa::ItemType::Rounding, &EKasa::ReceiptItem::type) > 0;
    return config.roundUse && platform::today() >= config.roundDate && (cash >= 0 || config.roundBoth) &&
           !movesCash(data) && !roundsItself;
}

void addRounding(ReceiptData& data, Cents rounding)
{
    const std::string item =
        fmt::format("^DZaokruhlenie^k^Q1^k\033{} {}\r\n", rounding > 0 ? "3NNC" : "6ANC", centsText(rounding));
    EKasa::addItemFromJobText(data, item);
    data.setAddedRounding(toEuros(rounding));
}

}  // namespace

Cents toCents(double euros)
{
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused as
    // well.
    if (!(std::abs(euros) < kBeyondAnyAmount))
        refuseTotal();
    return std::llround(euros * 100);
}

std::string centsText(Cents amount)
{
    // The sign is written apart because -5 / 100 is 0, which would lose the minus.
    return fmt::format("{}{}.{:02}", amount < 0 ? "-" : "", std::abs(amount) / 100, std::abs(amount) % 100);
}

Cents roundCash(Cents cash, Cents total)
{
    // Division truncates towards zero, so a negative amount is mirrored: -8 gives -10, where the
    // formula below would give -5.
    if (cash < 0)
        return -roundCash(-cash, -total);
    // Adding 2 before dividing takes 12 down to 10 and 13 up to 15.
    const Cents nearest = (cash + kSmallestCoin / 2) / kSmallestCoin * kSmallestCoin;
    // Cash equals the total only if the other tenders come to nothing: 2 of 2 cents becomes 5, but
    // 2 cents left over from a card payment become 0.
    return nearest == 0 && cash != 0 && cash == total ? kSmallestCoin : nearest;
}

dal::Tenders validateBill(be::Receipt& receipt, const Configuration& config)
{
    ReceiptData& data = *receipt.receiptData;
    if (!config.calcSum && toCents(data.roundingDifference()) >= kSmallestCoin)
        refuseTotal();

    // Tenders are numbered from 1, in the order of the payments.
    const int roundingTender = config.roundTendreIdx + 1;
    dal::Tenders tenders = tendersOf(data, roundingTender);
    const Cents total = toCents(data.amount(true));
    const Cents cash = total - toCents(tenders.otherTendersTotal);
    const Cents rounding = isRounded(data, cash, config) ? roundCash(cash, total) - cash : 0;
    if (rounding != 0) {
        addRounding(data, rounding);
        tenders.cashRounding = toEuros(rounding);
        // Replaces what the job gave for cash: of 10.03 with 5.00 by card, 5.03 is left and 5.05
        // is entered.
        tenders.tenderAmounts[roundingTender] = toEuros(cash + rounding);
    }
    // The total was read before the rounding item was added, so the difference is counted once.
    receipt.setTotal(toEuros(total + rounding));
    return tenders;
}

}  // namespace nolta::qm3100::bll
