#include "ui/config/pages/round_page.h"

namespace nolta::qm3100::ui {

RoundPage::RoundPage(PageContext& context) : ConfigPage(context, "cardRound")
{
    Section& section = addCard().addSection(Card::Left, "sectionCoefficients");
    for (const char* name :
         {"edValidNum1", "edKoeficient1", "edValidNum2", "edKoeficient2", "edValidNum3", "edKoeficient3"})
        section.add(name, makeEdit(name));
    section.addButtons({new RadioGroup("rgRoundSet", {{"roundSet1", "1"}, {"roundSet2", "2"}, {"roundSet3", "3"}}),
                        makeButton("btnRoundSet", {})});
}

}  // namespace nolta::qm3100::ui
