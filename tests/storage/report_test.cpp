/*
 * Formats closure figures into the printed report and compares lines or whole endings with the
 * expected text, blanks included. Each test fills only the figures it needs and passes them
 * through report(), which supplies the labels and a default width of 40 columns. Together they
 * cover titles, empty lines, crowded figures, unknown codes and widths too small for the layout.
 */
#include "storage/closure/report.h"

#include <gmock/gmock.h>

#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Payment numbers count from 1: V1 prints the first label and payment 2 the second.
const std::string kLabels[] = {"Cash:", "A label that is longer than a whole line of the report:"};

std::string report(const ClosureFigures& figures, int width = 40, bool printZeroLines = false)
{
    // The formatter returns cp1250, with one byte for each character. The tests compare in UTF-8,
    // where accented letters take two bytes, so columns have to be counted in characters.
    return cp1250ToUtf8(formatClosureReport(figures, {width, kLabels, printZeroLines}));
}

TEST(ClosureReport, IsTitledByItsKindAndNumberedOnlyForOpenDocuments)
{
    // Titles are centred with the odd blank on the right: 19 characters in 40 columns leave 21, of
    // which 10 go in front, and 17 characters leave 23, of which 11 do.
    const std::pair<ClosureKind, std::string> cases[] = {
        {ClosureKind::Intermediate, "\n          PRIEBEŽNÁ UZÁVIERKA\r\n"},
        {ClosureKind::Monthly, "\n           MESAČNÁ UZÁVIERKA\r\n"},
        {ClosureKind::Range, "\n           SÚHRNNÁ UZÁVIERKA\r\n"},
    };
    ClosureFigures figures;
    for (const auto& [kind, title] : cases) {
        figures.kind = kind;
        EXPECT_THAT(report(figures), HasSubstr(title));
        EXPECT_EQ(report(figures).find("Číslo DU") != std::string::npos, kind == ClosureKind::Intermediate);
    }
}

TEST(ClosureReport, ShowsEmptyLinesOnlyOnRequest)
{
    ClosureFigures figures;
    // All three rates have zero amounts, yet the 5% line is printed even without the request,
    // while those for 0% and 20% are left out.
    figures.vats = {{0, {0, 0, 6}}, {5, {0, 0, 3}}, {20, {0, 0, 4}}};
    figures.specialRegulations = {{"CK", 0}};

    EXPECT_THAT(report(figures), EndsWith("[Obrat]\r\n"
                                          " 5%       0.00       0.00       0.00 EUR\r\n"
                                          "Rozpis oslobodených obratov od DPH:\r\n"
                                          "--------- Rekapitulácia obratu ---------\r\n"
                                          "          0.00       0.00       0.00 EUR\r\n"
                                          "-- POHYBY ----------- Počet --- Suma ---\r\n"
                                          "-- ROZPIS PLATIDIEL --------------------\r\n"));
    // With one more column the headings and labelled lines grow by one, but the figures of the
    // recapitulation stay where they were.
    EXPECT_THAT(report(figures, 41, true), EndsWith("Rozpis oslobodených obratov od DPH:\r\n"
                                                    "- Cestovné kancelárie            0.00 EUR\r\n"
                                                    "Vratné obaly predaj              0.00 EUR\r\n"
                                                    "Vratné obaly výkup               0.00 EUR\r\n"
                                                    "Zaokrúhlenie             \r\n"
                                                    "  - kladné zaokrúhlenie          0.00 EUR\r\n"
                                                    "  - záporné zaokrúhlenie         0.00 EUR\r\n"
                                                    "Úhrada Faktúry                   0.00 EUR\r\n"
                                                    "--------- Rekapitulácia obratu ---------\r\n"
                                                    "          0.00       0.00       0.00 EUR\r\n"
                                                    "-- POHYBY ------------ Počet --- Suma ---\r\n"
                                                    "-- ZÁPORNÉ POLOŽKY ----------------------\r\n"
                                                    "-- OPRAVNÉ POLOŽKY ----------------------\r\n"
                                                    "-----------------------------------------\r\n"
                                                    "ZÁPORNÝ OBRAT                    0.00 EUR\r\n"
                                                    "-- ROZPIS PLATIDIEL ---------------------\r\n"));
}

TEST(ClosureReport, RoundingAloneIsNoNegativeItem)
{
    ClosureFigures figures;
    // The entry is enough to bring out the line of the negative turnover, but its -0.02 is not
    // added there and no heading for items appears.
    figures.negativeItems = {{"Round", {1, -0.02, 6}}};
    EXPECT_THAT(report(figures), Not(HasSubstr("POLOŽKY")));
    EXPECT_THAT(report(figures), HasSubstr("ZÁPORNÝ OBRAT                   0.00 EUR"));
}

/// A figure that fills its field, or runs over it, takes the blanks in front of it and leaves one, so that no two
/// figures read as one. Where the line has too few, its fields stay as they are.
TEST(ClosureReport, KeepsABlankBetweenFiguresWhereTheLineHasRoom)
{
    ClosureFigures figures;
    figures.dailySales = {{'b', {20'000, 1'200'000}}, {'B', {3, 1'234'567.89}}};
    figures.movementsByPayment = {{"V1", {12'345, 98'765'432.10}}};
    // The first figure is the total and the second the tax; the base is the difference, so
    // 100000000.00 less 18691588.79 prints 81308411.21.
    figures.vats = {{23, {12'345'678.90, 0, 1}}, {19, {100'000'000, 18'691'588.79, 2}}};
    // Invoice payments enter only the total of the recapitulation: 93654090.11 and 18691588.79
    // make 112345678.90, and with 123456789012.34 that gives 123569134691.24.
    figures.invoicePayments = 123'456'789'012.34;

    const auto text = report(figures);
    for (const char* line : {
             "23% 12345678.90     0.00 12345678.90 EUR\r\n",   // The base moves into the room that the tax leaves.
             "19%81308411.2118691588.79100000000.00 EUR\r\n",  // Nothing is left to take.
             "Úhrada Faktúry       123456789012.34 EUR\r\n",
             "93654090.11 18691588.79 123569134691.24 EUR\r\n",
             "Faktúry                 3 1234567.89 EUR\r\n",
             "Doklady             20000 1200000.00 EUR\r\n",
             "  - Cash:          12345 98765432.10 EUR\r\n",
         })
        EXPECT_THAT(text, HasSubstr(line));
}

TEST(ClosureReport, SurvivesUnknownCodesLongLabelsAndAnyWidth)
{
    ClosureFigures figures;
    // The packaging sale is taken off this total, so 0.3 less 0.1 + 0.2 leaves a tiny negative
    // remainder.
    figures.vats = {{0, {0.3, 0, 6}}};
    figures.packagingSale = 0.1 + 0.2;  // A hair above 0.3, which must not print as -0.00.
    figures.specialRegulations = {{"TIP", 3}};
    figures.dailySales = {{'x', {1, 4}}};
    // Neither 0 nor 77 has a label, so both lines print with the label blank, under the heading
    // for V.
    figures.movementsByPayment = {{"V0", {1, 5}}, {"V77", {2, 6}}};
    // Only payment 2 has a label. Payments 0 and 3 are left out altogether, unlike the movements
    // above, and the long label pushes its amount to the right instead of being cut.
    figures.payments = {{0, 7}, {2, 8}, {3, 9}};

    const auto text = report(figures);
    EXPECT_THAT(text, HasSubstr(" 0%                             0.00 EUR\r\n"));
    EXPECT_THAT(text, HasSubstr("- TIP                           3.00 EUR\r\n"));
    EXPECT_THAT(text, EndsWith("Nezaradené               1      4.00 EUR\r\n"
                               "Vklad\r\n"
                               "  -                      1      5.00 EUR\r\n"
                               "  -                      2      6.00 EUR\r\n"
                               "-- ROZPIS PLATIDIEL --------------------\r\n" +
                               kLabels[1] + "8.00 EUR\r\n"));
    // The dashes after POHYBY fill the width less the 29 columns of the rest, 11 of them at width
    // 40. At 28 that would be -1, so these widths must all give no dashes and leave just the two
    // blanks.
    for (const int width : {-1, 0, 10, 28})
        EXPECT_THAT(report(figures, width), HasSubstr("-- POHYBY  Počet"));
}

}  // namespace
}  // namespace nolta::qm3100::dal
