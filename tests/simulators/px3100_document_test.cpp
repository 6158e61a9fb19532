/*
 * Parses a whole print job and works out its amounts, taxes and total in cents.
 */
#include "simulators/printer/px3100_document.h"

#include <gmock/gmock.h>

namespace sim {
namespace {

TEST(SimulatedPx3100, WorksOutTheFiguresOfAJob)
{
    Px3100Document document = Px3100Document::fromJob(
        "\033b^t\r\n"
        "^DWine^k^Q2^k\0331NNN   14,76 EUR\r\n"
        "^DDiscount^k^Q1^k\0334BNN 2.46\r\n"
        "^DBread^k^Q1^k\033GNNN 2.1\r\n"
        "^DBottle^k^Q1^k\0338ANN -0.13\r\n"
        "^DRounding^k^Q1^k\0336ANC 0.02\r\n"
        "\033k 14.25 EUR\r\n\033P1 14.25\r\n\033e");
    document.vatRates = {23, 19, 0, 5};

    EXPECT_EQ(document.type, "PD");
    // The discount is printed without a sign but subtracts: 14.76 - 2.46 = 12.30, of which 23/123
    // is 2.30 tax. The third amount joins -0.13 and -0.02.
    EXPECT_THAT(document.amounts, testing::ElementsAre(1230, 0, -15, 210, 0, 0, 0));
    EXPECT_EQ(document.tax(0), 230);
    EXPECT_EQ(document.tax(3), 10);
    EXPECT_EQ(document.packaging, -13);
    EXPECT_EQ(document.rounding, -2);
    EXPECT_EQ(document.total, 1425);
}

}  // namespace
}  // namespace sim
