#include "storage/closure/report.h"

#include <gmock/gmock.h>

#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

const std::string kLabels[] = {"Cash:", "A label that is longer than a whole line of the report:"};

std::string report(const ClosureFigures& figures, int width = 40, bool printZeroLines = false)
{
    return cp1250ToUtf8(formatClosureReport(figures, {width, kLabels, printZeroLines}));
}

TEST(ClosureReport, IsTitledByItsKindAndNumberedOnlyForOpenDocuments)
{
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
    figures.vats = {{0, {0, 0, 6}}, {5, {0, 0, 3}}, {20, {0, 0, 4}}};
    figures.specialRegulations = {{"CK", 0}};

    EXPECT_THAT(report(figures), EndsWith("[Obrat]\r\n"
                                          " 5%       0.00       0.00       0.00 EUR\r\n"
                                          "Rozpis oslobodených obratov od DPH:\r\n"
                                          "--------- Rekapitulácia obratu ---------\r\n"
                                          "          0.00       0.00       0.00 EUR\r\n"
                                          "-- POHYBY ----------- Počet --- Suma ---\r\n"
                                          "-- ROZPIS PLATIDIEL --------------------\r\n"));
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
    figures.negativeItems = {{"Round", {1, -0.02, 6}}};
    EXPECT_THAT(report(figures), Not(HasSubstr("POLOŽKY")));
    EXPECT_THAT(report(figures), HasSubstr("ZÁPORNÝ OBRAT                   0.00 EUR"));
}

TEST(ClosureReport, SurvivesUnknownCodesLongLabelsAndAnyWidth)
{
    ClosureFigures figures;
    figures.vats = {{0, {0.3, 0, 6}}};
    figures.packagingSale = 0.1 + 0.2;  // A hair above 0.3, which must not print as -0.00.
    figures.specialRegulations = {{"TIP", 3}};
    figures.dailySales = {{'x', {1, 4}}};
    figures.movementsByPayment = {{"V0", {1, 5}}, {"V77", {2, 6}}};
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
    for (const int width : {-1, 0, 10, 28})
        EXPECT_THAT(report(figures, width), HasSubstr("-- POHYBY  Počet"));
}

}  // namespace
}  // namespace nolta::qm3100::dal
