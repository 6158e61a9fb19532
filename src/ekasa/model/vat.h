#pragma once

#include <string>
#include <string_view>

namespace nolta::EKasa {

/// An index into the configured VAT rates: level 0 is "DPH1", level 6 "DPH7".
using VatLevel = int;

inline constexpr VatLevel kBasicLevel = 0;
inline constexpr VatLevel kReducedLevel = 1;
inline constexpr VatLevel kTaxFreeLevel = 2;
inline constexpr VatLevel kThirdLevel = 3;
// The rates that applied before the change-over, kept for returns and for deposits taken back then.
inline constexpr VatLevel kFormerBasicLevel = 4;
inline constexpr VatLevel kFormerReducedLevel = 5;
inline constexpr VatLevel kFormerThirdLevel = 6;
inline constexpr int kVatLevelCount = 7;

/// The level's rate in percent, as configured now.
int configuredVatRate(VatLevel level);

/// The level's VatRate text, such as "23.00". The tax-free level is always "0.00"; an unknown one counts as basic.
std::string vatRateText(VatLevel level);

/// The first level with this VatRate text, or the basic level when there is none.
VatLevel vatLevelOfRateText(std::string_view text);

/// Whether the day on which the VAT levels change (the setting "dph_2025") is still to come.
bool isBeforeVatChangeOver();

/// The VAT contained in a gross amount, exact in whole cents, halves away from zero.
double vatFromGross(double gross, int ratePercent);

/// The amount with two decimals; empty for zero, unless `always` is set.
std::string optionalAmountText(bool always, double amount);

}  // namespace nolta::EKasa
