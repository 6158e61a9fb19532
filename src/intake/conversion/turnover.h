#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "intake/conversion/item_codes.h"

namespace nolta::qm3100::dal {

/// The running totals of one document, and the VAT recapitulation that is printed from them.
class Turnover {
public:
    explicit Turnover(const VatRates& vatRates) : vatRates_(vatRates) {}

    /// `amount` has no sign; the code gives it one.
    void addItem(std::string_view code, double amount);

    /// Counts only when the job has no rounding of its own.
    void addCashRounding(double amount);

    /// What the customer has to pay: the items, or else the invoice, with the rounding.
    [[nodiscard]] double amountDue() const;

    /// Vouchers have paid for everything. Their VAT was due when they were sold, so such a document shows none.
    [[nodiscard]] bool isPaidByVouchers() const;

    /// The item marks to leave out of a document that shows no VAT.
    [[nodiscard]] std::set<std::string> marksToBlank() const;

    /// One row for each group with an amount, and a row of sums; in code page 852.
    [[nodiscard]] std::string recapitulation(int lineWidth) const;

private:
    [[nodiscard]] double total(ItemGroup group) const;
    [[nodiscard]] double grossSum() const;
    [[nodiscard]] bool takesPart(ItemGroup group) const;

    VatRates vatRates_;
    std::map<ItemGroup, double> totals_;
    std::array<double, EKasa::kVatLevelCount> levelAdjustments_{};  ///< The vouchers, by VAT level.
};

}  // namespace nolta::qm3100::dal
