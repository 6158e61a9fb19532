/*
 * Checks whether a document's items may stand together and then totals them by VAT level. The
 * constructor of VatSummary first feeds each item's code and signed amount to CodeRules, which
 * throws on a forbidden combination, and only then computes the totals. Both halves take their
 * amounts from signedAmount, so checks and totals agree on the sign of discounts and returns.
 */
#include "ekasa/model/vat_summary.h"

#include <algorithm>

#include "ekasa/model/rules.h"
#include "ekasa/model/vat_codes.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

/// The rules on which VAT codes may stand together in one document.
class CodeRules {
public:
    // A code belongs to one kind at most, so an amount lands in one sum or in none. Corrections
    // and returns enter no sum and only set takesBack_.
    void add(std::string_view code, double amount)
    {
        if (const auto level = saleVatLevel(code))
            levels_[*level].sale += amount;
        if (const auto level = discountVatLevel(code))
            levels_[*level].discount += amount;
        if (const auto level = voucherVatLevel(code))
            levels_[*level].voucher += amount;
        // Any item that is not a deposit clears the flag, also packaging, corrections and rounding
        // lines.
        if (const auto level = depositVatLevel(code))
            levels_[*level].deposit += amount;
        else
            onlyDeposits_ = false;
        if (correctionVatLevel(code) || returnVatLevel(code))
            takesBack_ = true;
        if (code == "GNNN" || code.find('R') != std::string_view::npos)
            usesNewLevels_ = true;
    }

    /// The order decides which error a document with several faults gets.
    void check() const
    {
        checkEachLevel();
        // The flag is still true for a document without items, so the sum is tested too and an
        // empty document passes.
        if (onlyDeposits_ && !isZero(sum(&Sums::deposit)))
            throw FmException(kErrDepositUse, "Nepovolené použitie položky typu Záloha"_cp1250);
        checkFormerLevels();
        if (usesNewLevels_ && isBeforeVatChangeOver())
            throw FmException(kErrRatesNotInForce, "Nepovolené použitie daňových hladín pred rokom 2025"_cp1250);
        const double vouchers = sum(&Sums::voucher);
        if ((takesBack_ && !isZero(vouchers)) || settled(vouchers - sum(&Sums::sale)) > 0)
            throw voucherError();
    }

private:
    // The amounts are signed as signedAmount gives them, so discounts are negative here.
    struct Sums {
        double sale = 0;
        double discount = 0;
        double deposit = 0;
        double voucher = 0;
    };

    static FmException voucherError() { return {kErrVoucherUse, "Nepovolené použitie položky typu Poukaz"_cp1250}; }

    void checkEachLevel() const
    {
        for (const Sums& sums : levels_) {
            // Each level must bear its own discounts: sales of 10 with a discount of -12 leave -2
            // and are refused, even if another level has sales enough.
            if (settled(sums.sale + sums.discount) < 0)
                throw FmException(kErrDiscountAboveGoods, "Nepovolené použitie položky typu Zľava"_cp1250);
            if (!isZero(sums.voucher) && settled(sums.sale) <= 0)
                throw voucherError();
        }
    }

    /// Goods may be sold at a former rate only as far as a deposit taken at that rate covers them.
    void checkFormerLevels() const
    {
        // signedAmount leaves a deposit's sign alone, so only a negative deposit covers anything.
        // Sales of 50 with a deposit of -50 give 0 and pass; with -30 they leave 20 and are
        // refused.
        for (const VatLevel level : {kFormerBasicLevel, kFormerReducedLevel, kFormerThirdLevel}) {
            const Sums& sums = levels_[level];
            if (!isZero(sums.sale) && settled(sums.sale + sums.deposit) > 0)
                throw FmException(kErrRatesNotInForce, "Nepovolené použitie predaja v pôvodných DPH"_cp1250);
        }
    }

    // The pointer to member picks which of the sums is added up over all levels.
    double sum(double Sums::*member) const
    {
        double total = 0;
        for (const Sums& sums : levels_)
            total += sums.*member;
        return total;
    }

    std::array<Sums, kVatLevelCount> levels_{};
    bool onlyDeposits_ = true;
    bool takesBack_ = false;
    bool usesNewLevels_ = false;
};

void checkRules(std::span<const ReceiptItem> items)
{
    CodeRules rules;
    for (const ReceiptItem& item : items) {
        // The tax-free level is excepted, as a rate of 0 is no sign there that the level is
        // unused. This test runs item by item and so comes before all the errors of check().
        if (item.vatRateCode() != kTaxFreeLevel && configuredVatRate(item.vatRateCode()) == 0)
            throw FmException(kErrLevelWithoutRate, "Nepovolené použitie predaja v hladine nastavenej na 0."_cp1250);
        rules.add(item.vatCode(), signedAmount(item));
    }
    rules.check();
}

// Adds the signed amounts of the items that the predicate accepts. The result is settled once at
// the end, not after each item.
double sumOf(std::span<const ReceiptItem> items, const auto& counts)
{
    double sum = 0;
    for (const ReceiptItem& item : items) {
        if (counts(item))
            sum += signedAmount(item);
    }
    return settled(sum);
}

}  // namespace

double signedAmount(const ReceiptItem& item)
{
    const ItemType type = item.type();
    const bool lowersTotal = type == ItemType::Discount || type == ItemType::Packaging || type == ItemType::Returned;
    // Only a positive price is turned, so a discount given as 5 or as -5 counts as -5 both times.
    // Other types keep the sign they came with.
    return lowersTotal && item.price() > 0 ? -item.price() : item.price();
}

bool hasItemAtVatLevel(std::span<const ReceiptItem> items, VatLevel level)
{
    return std::ranges::find(items, level, &ReceiptItem::vatRateCode) != items.end();
}

VatSummary::VatSummary(std::span<const ReceiptItem> items, bool vatPayer) : items_(items), vatPayer_(vatPayer)
{
    // Must come first: a forbidden combination throws before anything is computed, and no summary
    // comes into being.
    checkRules(items);

    total_ = sumOf(items, [](const auto&) { return true; });
    // Selected by the first character, so corrections of packaging ("7NON", "8AON") count here as
    // well. These amounts are also part of the total.
    extraAmount1_ = sumOf(items, [](const auto& item) { return item.vatCode().starts_with('7'); });
    extraAmount2_ = sumOf(items, [](const auto& item) { return item.vatCode().starts_with('8'); });
    for (VatLevel level = 0; level < kVatLevelCount; ++level) {
        const double gross = sumOf(items, [&](const auto& item) {
            // For a non-payer every item is moved to the tax-free level, which leaves the other
            // levels with a gross of 0.
            return item.type() != ItemType::Rounding && (vatPayer ? item.vatRateCode() : kTaxFreeLevel) == level;
        });
        vat_[level] = vatFromGross(gross, configuredVatRate(level));
        // The base is what remains of the gross and is not computed from the rate, so base and VAT
        // add up to the gross again.
        base_[level] = gross - vat_[level];
    }
}

}  // namespace nolta::EKasa
