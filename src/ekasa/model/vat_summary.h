#pragma once

#include <array>
#include <span>

#include "ekasa/model/receipt_item.h"
#include "ekasa/model/vat.h"

namespace nolta::EKasa {

/// Discounts, returns and packaging bought back lower the total, whichever sign their price was given.
double signedAmount(const ReceiptItem& item);

bool hasItemAtVatLevel(std::span<const ReceiptItem> items, VatLevel level);

/// The totals of a document's items by VAT level. All that a non-payer sells counts as tax-free.
class VatSummary {
public:
    /// Raises FmException when the items' VAT codes may not be combined so. The items must outlive the summary.
    VatSummary(std::span<const ReceiptItem> items, bool vatPayer);

    double vat(VatLevel level) const { return vat_.at(level); }
    double base(VatLevel level) const { return base_.at(level); }
    double taxFreeBase() const { return base(kTaxFreeLevel); }

    /// The sum of all items. It includes the rounding lines, which belong to no level.
    double total() const { return total_; }
    /// Returnable packaging sold.
    double extraAmount1() const { return extraAmount1_; }
    /// Returnable packaging bought back.
    double extraAmount2() const { return extraAmount2_; }

    /// All three are false for a non-payer.
    bool hasBasicLevelItem() const { return hasItemAt(kBasicLevel); }
    bool hasReducedLevelItem() const { return hasItemAt(kReducedLevel); }
    bool hasTaxFreeLevelItem() const { return hasItemAt(kTaxFreeLevel); }

private:
    bool hasItemAt(VatLevel level) const { return vatPayer_ && hasItemAtVatLevel(items_, level); }

    std::span<const ReceiptItem> items_;
    bool vatPayer_;
    double total_ = 0;
    double extraAmount1_ = 0;
    double extraAmount2_ = 0;
    std::array<double, kVatLevelCount> vat_{};
    std::array<double, kVatLevelCount> base_{};
};

}  // namespace nolta::EKasa
