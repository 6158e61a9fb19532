#include "ekasa/model/vat.h"

#include <cmath>

#include "foundation/numbers.h"
#include "platform/calendar.h"
#include "settings/configuration.h"

namespace nolta::EKasa {

int configuredVatRate(VatLevel level)
{
    return configurationLocator().vatRates.at(level);
}

std::string vatRateText(VatLevel level)
{
    if (level < 0 || level >= kVatLevelCount)
        level = kBasicLevel;
    return formatFixed(level == kTaxFreeLevel ? 0 : configuredVatRate(level), 2);
}

VatLevel vatLevelOfRateText(std::string_view text)
{
    for (VatLevel level = 0; level < kVatLevelCount; ++level) {
        if (vatRateText(level) == text)
            return level;
    }
    return kBasicLevel;
}

bool isBeforeVatChangeOver()
{
    return platform::today() < configurationLocator().dph_2025;
}

double vatFromGross(double gross, int ratePercent)
{
    // In whole numbers, since a half cent has no exact binary form and would round either way by chance.
    // A double holds those of any real sale exactly, and does not overflow on an absurd one.
    const double cents = std::round(roundToCents(std::abs(gross)) * 100);
    const double divisor = 100.0 + ratePercent;
    const double vatCents = std::floor((2 * cents * ratePercent + divisor) / (2 * divisor));
    return (gross < 0 && vatCents > 0 ? -vatCents : vatCents) / 100;
}

std::string optionalAmountText(bool always, double amount)
{
    return always || !isZero(amount) ? formatAmount(amount) : "";
}

}  // namespace nolta::EKasa
