/*
 * Checks the VAT contained in a gross amount, rounded to cents, and the conversion between levels
 * and rate texts. The first test needs no configuration; the second replaces the fixture's rates.
 */
#include "ekasa/model/vat.h"

#include <cmath>

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using VatRateText = EKasaModelTest;

TEST(VatFromGross, IsExactInCentsWithHalvesAwayFromZero)
{
    // The VAT is gross * rate / (100 + rate). For 0.09 at 20 that is 1.5 cents, which becomes
    // 0.02, and -0.09 gives -0.02. The gross is itself rounded to cents first: 0.145 counts as 15
    // cents, giving 2.5 and so 0.03, where 14 would give 0.02.
    const std::tuple<double, int, double> cases[] = {
        {12, 20, 2},
        {-12, 20, -2},
        {10, 23, 1.87},
        {5, 0, 0},
        {0.02, 20, 0},
        {0.09, 20, 0.02},
        {-0.09, 20, -0.02},
        {0.15, 20, 0.03},
        {0.1 + 0.59, 20, 0.12},
        {0.145, 20, 0.03},  // 15 cents, on whichever side of the half cent the binary sum falls.
        {0.1 + 0.045, 20, 0.03},
        {10'000'000, 23, 1'869'918.70},
        {0x1p60, 100, 0x1p59},  // Too many cents for 64 bits.
    };
    for (const auto& [gross, rate, vat] : cases)
        EXPECT_EQ(vatFromGross(gross, rate), vat) << gross << " at " << rate;
    // A result that rounds to nothing must be plain zero, since a negative zero could print with a
    // minus.
    EXPECT_FALSE(std::signbit(vatFromGross(-0.01, 20)));
}

TEST_F(VatRateText, FollowsTheConfiguration)
{
    // Two entries are 20 and more than one is 0, so looking up a text must choose: 20.00 leads to
    // the basic level and 0.00 to the tax-free one.
    config.vatRates = {20, 10, 7, 0, 20, 9, 0};
    EXPECT_EQ(vatRateText(kFormerReducedLevel), "9.00");
    EXPECT_EQ(vatRateText(kTaxFreeLevel), "0.00");
    EXPECT_EQ(vatRateText(8), "20.00");

    EXPECT_EQ(vatLevelOfRateText("9.00"), kFormerReducedLevel);
    EXPECT_EQ(vatLevelOfRateText("20.00"), kBasicLevel);
    EXPECT_EQ(vatLevelOfRateText("0.00"), kTaxFreeLevel);
    // Rates are matched as text with two decimals. "10" is not "10.00", so it falls back to the
    // basic level.
    EXPECT_EQ(vatLevelOfRateText("10"), kBasicLevel);
}

}  // namespace
}  // namespace nolta::EKasa
