/*
 * Checks the report form: which fields a kind of report enables, which command it sends to a
 * PX3100, and what an RK3100 shop prints. The simulated day is 14 March 2025, and document numbers
 * consist of YYMMDD and a five-digit counter, so 25031400002 is the second document of that day.
 * Several tests call takePaper() after selling, which removes the receipts so that later checks
 * see the report or copy alone. Further tests make the printer or the sales database fail and
 * check the message and the log.
 */
#include "ui/forms/prehlad_form.h"

#include <QComboBox>
#include <QDateEdit>

#include "storage/sqlite/database.h"
#include "ui/forms/counter.h"

namespace nolta::qm3100::ui {
namespace {

using namespace testing;

class PrehladForm : public test::CounterWith<TFormPrehlad> {
protected:
    // Relies on the combo box listing its items in the order of the ReportKind values.
    void choose(ReportKind kind) { test::find<QComboBox>(form, "cbFilter").setCurrentIndex(static_cast<int>(kind)); }
    QDateEdit& calendar(const QString& name) { return test::find<QDateEdit>(form, name); }

    // Gives one character per field, x for enabled, in the order of the list below: "xx--" means
    // both dates and no numbers.
    std::string enabledFields()
    {
        std::string flags;
        for (const char* name : {"calendarFrom", "calendarTo", "editNumberFrom", "editNumberTo"})
            flags += test::find(form, name).isEnabled() ? 'x' : '-';
        return flags;
    }
};

TEST_F(PrehladForm, EachKindHasItsFieldsAndItsCommand)
{
    start(sim::PrinterFamily::Px3100);
    open();
    EXPECT_EQ(enabledFields(), "x---");
    press("btnPrint");
    EXPECT_EQ(jobBeginning("\033XD202503"), "\033XD20250301\r20250331\r\033e") << "The whole month, not its rest";

    choose(ReportKind::Dates);
    EXPECT_EQ(enabledFields(), "xx--");
    calendar("calendarFrom").setDate({2025, 1, 2});
    press("btnPrint");
    // The end date was not touched and is the current day, 14 March.
    EXPECT_EQ(jobBeginning("\033XD20250102"), "\033XD20250102\r20250314\r\033e");

    calendar("calendarFrom").setDate({2025, 1, 3});
    calendar("calendarTo").setFocus();
    // Typed into the date field as day 05 and month 02; the year stays 2025, hence 20250205.
    type("0502\n");
    press("btnPrint");
    EXPECT_EQ(jobBeginning("\033XD20250103"), "\033XD20250103\r20250205\r\033e");

    choose(ReportKind::Numbers);
    EXPECT_EQ(enabledFields(), "--xx");
    // A number has eleven digits. The twelfth typed into the second field is dropped, so
    // 250314000099 is sent as 25031400009.
    typeInto("editNumberFrom", "25010200001\n250314000099");
    press("btnPrint");
    EXPECT_EQ(jobBeginning("\033XS"), "\033XS25010200001\r25031400009\r\033e");
}

TEST_F(PrehladForm, OffersTheLastDocumentForAReportAndACopy)
{
    start();
    sell("11.00");
    sell("22.00");
    takePaper();
    open();
    EXPECT_EQ(text("editCopyNum"), "25031400002");
    test::screenshot(form, "prehlad");

    choose(ReportKind::Numbers);
    // The number range is left as offered and covers the last sale alone, so 22.00 is printed. The
    // month then sums up both sales, 11.00 + 22.00 = 33.00.
    press("btnPrint");
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("22.00"), Not(HasSubstr("33.00"))));
    choose(ReportKind::Month);
    press("btnPrint");
    EXPECT_THAT(takePaper(), HasSubstr("33.00"));

    typeInto("editCopyNum", "25031400001");
    press("btnPrintCopy");
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("Chlieb"), HasSubstr("11.00")));
    // A well-formed number that was not issued passes the form's own check and is refused for lack
    // of a document.
    typeInto("editCopyNum", "25031400009");
    press("btnPrintCopy");
    EXPECT_THAT(desktop.takeBoxes(), ElementsAre(FieldsAre("RK3100 Error", "Tlačená kópia dokladu neexistuje v CHDU",
                                                           QMessageBox::Critical)));
}

/// Opened again after a report, the form keeps its entries but has the focus where a report is chosen: one Enter at
/// once prints nothing.
TEST_F(PrehladForm, AnEnterAtTheNextOpeningPrintsNothing)
{
    start();
    sell();
    takePaper();
    open();
    // Puts the focus on the button, so that this first Enter does print and the later one can be
    // told apart from it.
    test::find(form, "btnPrint").setFocus();
    type("\n");
    EXPECT_THAT(takePaper(), HasSubstr("1.00"));

    choose(ReportKind::Numbers);
    form.close();
    open();
    EXPECT_EQ(enabledFields(), "--xx");
    type("\n");
    EXPECT_EQ(takePaper(), "");
    EXPECT_EQ(focused(), "editNumberFrom") << "Enter moves on to the first entry of the report";
}

/// A sale that waits for its CHDU record has no printout yet, and the CHDU would copy another in its place.
TEST_F(PrehladForm, TheCopyOfASaleThatWaitsForItsChduRecordSaysSoAndIsLogged)
{
    test::RecordingLog log;
    start();
    sell("11.00");
    // Injected after the first sale, so that sale is complete and the second stays unresolved;
    // kAlways keeps repeated attempts failing as well.
    shop->printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W XO", .times = sim::PrinterFault::kAlways});
    sell("22.00");
    ASSERT_THAT(screen.errors.take(), ElementsAre(Field(&test::Coded::code, errc::kChduUnresolved)));
    takePaper();
    // Drops what the failed sale has logged, so the check at the end sees the entry of the copy
    // alone.
    log.entries.take();
    open();
    typeInto("editCopyNum", "25031400002");
    press("btnPrintCopy");
    waitUntilIdle();
    EXPECT_THAT(desktop.takeBoxes(),
                ElementsAre(FieldsAre("RK3100 Error",
                                      "Kópia sa nedá vytlačiť: posledný doklad 25031400002 platí, ale ešte nie je "
                                      "zapísaný v CHDU a nebol vytlačený.",
                                      QMessageBox::Critical)));
    EXPECT_THAT(log.entries.take(), ElementsAre(FieldsAre(-1120, HasSubstr("25031400002"))));
    EXPECT_EQ(takePaper(), "");
}

TEST_F(PrehladForm, AReportThatTheSalesDatabaseFailsIsShownAndLoggedOnce)
{
    test::RecordingLog log;
    start();
    sell("11.00");
    takePaper();
    // Renamed after the sale was stored, so the database still opens and the report is what meets
    // the missing table.
    dal::SQLite3Database(sandbox.path("Sales/sales.db")).exec("ALTER TABLE Tender RENAME TO Payment");
    open();
    press("btnPrint");
    waitUntilIdle();
    EXPECT_THAT(desktop.takeBoxes(),
                ElementsAre(FieldsAre("RK3100 Error",
                                      "Súhrnný prehľad sa nepodarilo vytvoriť.\nV databáze predaja " +
                                          sandbox.path("Sales/sales.db") + " chýba tabuľka Tender.",
                                      QMessageBox::Critical)));
    // ElementsAre with one matcher also rules out a second entry for the same failure.
    EXPECT_THAT(log.entries.all(), ElementsAre(FieldsAre(errc::kUnexpected, HasSubstr("Tender"))));
}

TEST_F(PrehladForm, IncompleteEntriesAreRefusedAndASilentPrinterLeavesTheNumbers)
{
    start(sim::PrinterFamily::Px3100);
    // Off before the form opens, so the last document cannot be asked for and the day's first
    // number, 25031400001, is offered.
    shop->printer().switchOff();
    open();
    EXPECT_EQ(text("editNumberFrom"), "25031400001");

    // Clears the start date. The three presses below are stopped by the entries alone: the list of
    // texts has no room for a printer error.
    QTest::keyClick(&calendar("calendarFrom"), Qt::Key_Delete);
    press("btnPrint");
    choose(ReportKind::Numbers);
    press("btnPrint");
    press("btnPrintCopy");
    EXPECT_THAT(desktop.takeTexts(),
                ElementsAre("Začiatočný dátum je prázdny",
                            "Zadané čísla dokladov nie sú platné\nZadajte čísla v tvare YYMMDD00001",
                            "Zadané číslo dokladu nie je platné\nZadajte číslo v tvare YYMMDD00001"));
}

}  // namespace
}  // namespace nolta::qm3100::ui
