/*
 * Sums the items of a document by group and prints the VAT recapitulation from those sums.
 * `addItem` feeds two stores: `totals_` with signed amounts by group, and `levelAdjustments_` with
 * voucher amounts by VAT level. The queries read the current state, so they belong after the last
 * item. `addCashRounding` goes between the two, since a rounding item added after it would be
 * summed on top.
 */
#include "intake/conversion/turnover.h"

#include <algorithm>

#include <fmt/format.h>

#include "ekasa/model/vat_codes.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "intake/conversion/amount_text.h"

namespace nolta::qm3100::dal {
namespace {

using enum ItemGroup;

constexpr std::array kTaxedGroups = {Vat1, Vat2, Vat4, Vat5, Vat6, Vat7};
constexpr std::array kTaxFreeGroups = {Exempt,    TransferredLiability, TravelAgencies,
                                       UsedGoods, WorksOfArt,           CollectorsItems};

/// The rows without VAT, in the order of printing; in UTF-8.
constexpr std::pair<ItemGroup, std::string_view> kSpecialLabels[] = {
    {Exempt, "Oslobodené od DPH"},
    {TransferredLiability, "Prenesená povinnosť"},
    {TravelAgencies, "Cestovné kancelárie"},
    {UsedGoods, "Použitý tovar"},
    {WorksOfArt, "Umelecké diela"},
    {CollectorsItems, "Zberateľské predmety"},
    {PackagingSold, "Vratné obaly predaj"},
    {PackagingBoughtBack, "Vratné obaly výkup"},
    {Rounding, "Zaokrúhlenie"},
};

// The mark and the base share 14 columns, so a mark of one character leaves 13 for the base. The
// row of sums has no mark and uses all 14.
std::string vatRow(std::string_view mark, double base, double vat, double gross)
{
    const int baseWidth = 14 - static_cast<int>(mark.size());
    return fmt::format("{}{}{}{} EUR\r\n", mark, amountField(base, baseWidth), amountField(vat, 12),
                       amountField(gross, 10));
}

std::string specialRow(std::string_view label, double amount)
{
    // The label is converted before padding, because an accented letter takes two bytes in UTF-8
    // but one in code page 852. The widths 22 and 14 add up to the same 36 columns as in `vatRow`.
    return fmt::format("{}{} EUR\r\n", padRight(utf8ToCp852(label), 22), amountField(amount, 14));
}

}  // namespace

void Turnover::addItem(std::string_view code, double amount)
{
    const ItemBinding binding = itemBinding(code);
    totals_[binding.group] += binding.positive ? amount : -amount;
    // A voucher is also noted under its VAT level, each time as a deduction, so vouchers do not
    // cancel each other out there.
    if (const auto level = EKasa::voucherVatLevel(code))
        levelAdjustments_.at(static_cast<std::size_t>(*level)) -= amount;
}

void Turnover::addCashRounding(double amount)
{
    if (isZero(total(Rounding)))
        totals_[Rounding] = amount;
}

double Turnover::amountDue() const
{
    // An invoice of 100.00 with a rounding of -0.02 gives 99.98, whatever items stand beside it.
    // `grossSum` already includes the rounding.
    return isZero(total(Invoice)) ? grossSum() : total(Invoice) + total(Rounding);
}

bool Turnover::isPaidByVouchers() const
{
    double left = total(Exempt) + total(Rounding);
    for (const ItemGroup group : kTaxedGroups)
        left += total(group);
    // An empty document also adds up to zero; a voucher on some level tells the two apart.
    return isZero(left) && !std::ranges::all_of(levelAdjustments_, isZero);
}

std::set<std::string> Turnover::marksToBlank() const
{
    std::set<std::string> marks;
    const auto blank = [&](ItemGroup group, bool positive) {
        if (takesPart(group))
            marks.insert(itemMark({group, positive}, vatRates_));
    };
    // Both arrays must keep the same number of groups: the size is part of their type, and this
    // list needs one type.
    for (const auto& groups : {kTaxedGroups, kTaxFreeGroups}) {
        for (const ItemGroup group : groups) {
            blank(group, true);
            blank(group, false);
        }
    }
    blank(PackagingSold, true);
    blank(PackagingBoughtBack, false);
    blank(Rounding, true);
    return marks;
}

std::string Turnover::recapitulation(int lineWidth) const
{
    std::string block = repeatChar(lineWidth, '-') + utf8ToCp852("\r\n[DPH] [Základ]       [Daň]   [Obrat]\r\n");
    double baseSum = 0;
    double vatSum = 0;
    for (const ItemGroup group : kTaxedGroups) {
        const double gross = total(group);
        if (isZero(gross))
            continue;
        // Each group in `kTaxedGroups` must have a VAT level for this lookup.
        const double vat = EKasa::vatFromGross(gross, vatRates_[*vatLevel(group)]);
        block += vatRow(itemMark({group, true}, vatRates_), gross - vat, vat, gross);
        baseSum += gross - vat;
        vatSum += vat;
    }
    for (const auto& [group, label] : kSpecialLabels) {
        if (!isZero(total(group)))
            block += specialRow(label, total(group));
    }
    block += utf8ToCp852("------------ Rekapitulácia -------------\r\n");
    // Base and VAT cover the taxed groups only, but the gross includes the special rows: 10.00 and
    // 2.00 with 5.00 exempt end in 17.00.
    return block + vatRow("", baseSum, vatSum, grossSum());
}

double Turnover::total(ItemGroup group) const
{
    const auto entry = totals_.find(group);
    return entry == totals_.end() ? 0 : entry->second;
}

double Turnover::grossSum() const
{
    double sum = 0;
    for (const auto& [group, amount] : totals_) {
        if (group != Invoice)
            sum += amount;
    }
    return sum;
}

/// The current rates always do; any other group needs an amount or a voucher.
bool Turnover::takesPart(ItemGroup group) const
{
    if (group == Vat1 || group == Vat2 || group == Vat4 || !isZero(total(group)))
        return true;
    if (const auto level = vatLevel(group))
        return !isZero(levelAdjustments_[*level]);
    // Tax-free groups without a level of their own share one, so a single voucher there brings
    // them all in.
    return std::ranges::count(kTaxFreeGroups, group) > 0 && !isZero(levelAdjustments_[EKasa::kTaxFreeLevel]);
}

}  // namespace nolta::qm3100::dal
