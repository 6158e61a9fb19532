/*
 * Gives fresh closure figures their label for each category code and dates both ends with one
 * reading of the clock. VAT amounts are then gathered under their rate.
 */
#include "storage/closure_figures.h"

#include "platform/calendar.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {

ClosureFigures::ClosureFigures()
    : categoryLabels{
          {"OOD", "Oslobodené od DPH"_cp1250},    {"PDP", "Prenesená povinnosť"_cp1250},
          {"CK", "Cestovné kancelárie"_cp1250},   {"PT", "Použitý tovar"_cp1250},
          {"UD", "Umelecké diela"_cp1250},        {"ZP", "Zberateľské predmety"_cp1250},
          {"VO", "Vratné obaly"_cp1250},          {"+VO", "Vratné obaly predaj"_cp1250},
          {"-VO", "Vratné obaly výkup"_cp1250},   {"RND", "Zaokrúhlenie"_cp1250},
          {"+RND", "kladné zaokrúhlenie"_cp1250}, {"-RND", "záporné zaokrúhlenie"_cp1250},
      }
{
    from.date = to.date = platform::localNow();
}

void addVatTotals(ClosureFigures& figures, double rate, double amount, double tax, std::int16_t slot)
{
    // A rate met for the first time starts from a zeroed entry: gross 12 and then 6 at rate 20
    // leave one entry of 18.
    auto& total = figures.vats[rate];
    total.amount += amount;
    total.tax += tax;
    total.slot = slot;
}

}  // namespace nolta::qm3100::dal
