/*
 * Counts coins and notes with the keyboard and the mouse, and checks the running total and the
 * printout. Enter leads through the denominations to Button1, which prints the count without
 * registering anything at the server. Closing and reopening the form clears it.
 */
#include "ui/forms/mincovka_form.h"

#include "ui/forms/counter.h"

namespace nolta::qm3100::ui {
namespace {

using namespace testing;
using MincovkaForm = test::CounterWith<TformMincovka>;

TEST_F(MincovkaForm, EnterLeadsThroughEveryDenominationToThePrinter)
{
    start();
    open();
    // Fifteen Enters for nine euro and six cent fields. The x is dropped, so the ninth field, 500
    // EUR, gets 2, and the total is 7 + 1000 + 0.01 + 1.50 = 1008.51. Empty and zero fields get no
    // line on the paper.
    type("7\n\n0\n\n\n\n\n\n2x\n1\n\n\n\n\n3\n");
    EXPECT_EQ(focused(), "Button1");
    EXPECT_EQ(text("labelAmount"), "1008,51");
    test::screenshot(form, "mincovka");
    type("\n");

    EXPECT_THAT(takePaper(), HasSubstr("     1 EUR  x        7 ks =        7 EUR\n"
                                       "   500 EUR  x        2 ks =     1000 EUR\n"
                                       "     1 CENT x        1 ks =     0.01 EUR\n"
                                       "    50 CENT x        3 ks =     1.50 EUR\n"
                                       "----------------------------------------\n"
                                       "Celkom                       1008.51 EUR\n"));
    EXPECT_THAT(shop->server().requests(), IsEmpty());
    EXPECT_EQ(text("editEuro500"), "2");

    form.close();
    open();
    EXPECT_EQ(text("labelAmount"), "0,00");
    EXPECT_EQ(focused(), "editEuro1");
}

TEST_F(MincovkaForm, AClickPrintsOnceOrSaysThatThePrinterIsBusy)
{
    start(sim::PrinterFamily::Px3100);
    open();
    // The field keeps seven of the eight digits: 9999999 * 500 = 4999999500, beyond 32 bits.
    typeInto("editEuro500", "99999999");
    EXPECT_EQ(text("labelAmount"), "4999999500,00");

    model->setListening(false);
    press("Button1");
    EXPECT_THAT(desktop.takeTexts(), ElementsAre("Printer is busy"));

    model->setListening(true);
    // The form was not closed in between, so the count survives and reaches the job.
    open();
    QTest::mouseClick(&test::find(form, "Button1"), Qt::LeftButton);
    EXPECT_EQ(focused(), "editEuro1");
    EXPECT_THAT(jobBeginning("\033n"), AllOf(HasSubstr(" 4999999500.00 EUR"), HasSubstr("\035VB")));
}

}  // namespace
}  // namespace nolta::qm3100::ui
