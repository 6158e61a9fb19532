/*
 * Checks how the lines of a receipt are summed into base and VAT for each level, and which
 * combinations of item codes are refused. Most refusal cases go through one helper, which builds
 * the summary for a VAT payer and a non-payer and demands the same verdict. Rates come from the
 * fixture's configuration and the date from its clock, so tests change those before building a
 * summary.
 */
#include "ekasa/model/vat_summary.h"

#include "ekasa/model/fixtures.h"

namespace nolta::EKasa {
namespace {

using namespace test;
using VatSummaryTest = EKasaModelTest;

// Returns "accepted" or the error text for the lines. The receipt is a named local because both
// lambdas refer to its items.
std::string verdictOnItems(const std::vector<Line>& lines)
{
    const ReceiptData receipt = receiptOf(lines);
    const std::string verdict = verdictOn([&] { return VatSummary(receipt.items(), true); });
    EXPECT_EQ(verdictOn([&] { return VatSummary(receipt.items(), false); }), verdict) << "for a non-payer";
    return verdict;
}

TEST_F(VatSummaryTest, SplitsEveryLevelIntoBaseAndVat)
{
    // The discount and the packaging have positive prices here, and still count against the total.
    const ReceiptData receipt = receiptOf({{"1NNN", 15},
                                           {"4BNN", 2.70},
                                           {"2NNN", 13.90},
                                           {"5CNN", -2},
                                           {"3NNP", 4},
                                           {"7NNN", 0.45},
                                           {"7NON", -0.15},
                                           {"8ANN", 0.60},
                                           {"8AON", 0.15},
                                           {"GNNN", 2.10},
                                           {"4ANR", -1.20},
                                           {"5ANR", 2.20},
                                           {"HANR", -1.08},
                                           {"6ANC", -0.02}});
    const std::pair<double, double> baseAndVat[] = {{10, 2.30},  {10, 1.90},  {3.85, 0},  {2, 0.10},
                                                    {-1, -0.20}, {-2, -0.20}, {-1, -0.08}};
    const VatSummary payer(receipt.items(), true);
    const VatSummary nonPayer(receipt.items(), false);
    for (VatLevel level = 0; level < kVatLevelCount; ++level) {
        EXPECT_NEAR(payer.base(level), baseAndVat[level].first, 1e-9) << level;
        EXPECT_NEAR(payer.vat(level), baseAndVat[level].second, 1e-9) << level;
        // A non-payer's amounts all land on the tax-free level. Their sum, 25.67, leaves out the
        // rounding of -0.02, which appears in the total of 25.65 but in no base.
        EXPECT_NEAR(nonPayer.base(level), level == kTaxFreeLevel ? 25.67 : 0, 1e-9) << level;
        EXPECT_EQ(nonPayer.vat(level), 0) << level;
    }
    EXPECT_NEAR(payer.total(), 25.65, 1e-9);
    // The packaging lines are also reported apart: 0.45 - 0.15 = 0.30 for the codes starting with
    // 7, and -0.60 + 0.15 = -0.45 for those starting with 8.
    EXPECT_NEAR(payer.extraAmount1(), 0.30, 1e-9);
    EXPECT_NEAR(payer.extraAmount2(), -0.45, 1e-9);
    EXPECT_TRUE(payer.hasBasicLevelItem());
    EXPECT_FALSE(nonPayer.hasBasicLevelItem());
}

TEST_F(VatSummaryTest, RefusesCodesThatMayNotStandTogether)
{
    const char* discount = "-1231 Nepovolené použitie položky typu Zľava";
    const char* voucher = "-517 Nepovolené použitie položky typu Poukaz";
    const char* formerRate = "-519 Nepovolené použitie predaja v pôvodných DPH";
    // A discount or voucher needs sales on its own level that cover it; 5.01 against 5 is refused,
    // and a packaging sale doesn't count. A voucher also can't stand beside a correction or a
    // returned item, though rounding and packaging are allowed. A sale at a former rate must be
    // fully cancelled by a deposit: 5 - 4.99 leaves a cent and is refused. The rows with 0.10,
    // 0.20, 0.30 and 0.70 have binary sums slightly off the decimal ones, so exact comparison of
    // doubles would give the wrong verdict.
    const std::pair<std::vector<Line>, const char*> cases[] = {
        {{{"1NNN", 5}, {"5BNN", -1}}, discount},
        {{{"1NNN", 5}, {"4BNN", 5.01}}, discount},
        {{{"7NNN", 5}, {"6BNN", -1}}, discount},
        {{{"1NNN", 0.30}, {"4BNN", -0.10}, {"4BNN", -0.20}}, "accepted"},
        {{{"1NNN", 5}, {"4DNN", -5}}, "accepted"},
        {{{"1NNN", 5}, {"5DNN", -1}}, voucher},
        {{{"1NNN", 5}, {"4DNN", -1}, {"2NON", -1}}, voucher},
        {{{"1NNN", 5}, {"4DNN", -1}, {"6ANN", -1}}, voucher},
        {{{"1NNN", 5}, {"4DNN", -1}, {"6ANC", -0.01}, {"8ANN", -1}}, "accepted"},
        {{{"1NNN", 5}, {"4DNN", 5.01}}, voucher},
        {{{"1NNN", 0.10}, {"1NNN", 0.70}, {"4DNN", 0.80}}, "accepted"},
        {{{"4CNN", -5}, {"6CNN", -1}}, "-518 Nepovolené použitie položky typu Záloha"},
        {{{"2NNN", 1}, {"4CNN", -5}}, "accepted"},
        {{{"1NNR", 5}}, formerRate},
        {{{"GNNR", 5}, {"HCNR", -4.99}}, formerRate},
        {{{"2NNR", 0.10}, {"2NNR", 0.20}, {"5CNR", -0.30}}, "accepted"},
        {{{"4ANR", -5}}, "accepted"},
    };
    // The row number goes into the failure message, since the lines themselves have no readable
    // form there.
    for (int row = 0; const auto& [lines, verdict] : cases) {
        EXPECT_EQ(verdictOnItems(lines), verdict) << "row " << row;
        ++row;
    }
}

TEST_F(VatSummaryTest, RefusesALevelWithoutARate)
{
    config.vatRates[kThirdLevel] = 0;
    EXPECT_EQ(verdictOnItems({{"GNNN", 1}}), "-521 Nepovolené použitie predaja v hladine nastavenej na 0.");
}

TEST_F(VatSummaryTest, OpensTheNewLevelsAtMidnightOfTheChangeOver)
{
    // One second decides: both the new sale level and a return at a former rate open at the
    // change-over, while an ordinary basic-level sale is accepted before it.
    goToLastSecondBeforeChangeOver();
    const char* tooEarly = "-519 Nepovolené použitie daňových hladín pred rokom 2025";
    EXPECT_EQ(verdictOnItems({{"GNNN", 1}}), tooEarly);
    EXPECT_EQ(verdictOnItems({{"4ANR", -1}}), tooEarly);
    EXPECT_EQ(verdictOnItems({{"1NNN", 1}}), "accepted");

    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(verdictOnItems({{"GNNN", 1}, {"4ANR", -1}}), "accepted");
}

}  // namespace
}  // namespace nolta::EKasa
