/*
 * Drives the main window's commands through menu items, shortcuts and the messages a POS sends,
 * and checks which form opens, what is printed and what is asked. Program supplies the window, the
 * simulated shop and the desktop, which collects message boxes and gives queued answers. Commands
 * take effect after start() and partly run on in the background, so the tests wait for paper,
 * boxes or server state. Boxes and paper are consumed when read, so a check has to clear what came
 * before it.
 */
#include <QAction>
#include <QMenu>
#include <QTest>

#include <gmock/gmock.h>

#include "ui/main_window/program.h"

namespace nolta::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class Commands : public testing::Test, protected Program {};

TEST_F(Commands, EachItemOpensItsFormButNotDuringStartUp)
{
    // Pairs a menu item with the form it opens. Several items share a form, so a match proves the
    // form but not the operation it was opened for.
    const std::pair<const char*, const char*> cases[] = {
        {"Info1", "formInfo"},
        {"Poloha1", "formLocation"},
        {"Mincovka1", "formMincovka"},
        {"Prehlady1", "FormPrehlad"},
        {"Konfiguracia1", "formConfig"},
        {"Vklad1", "formOperations"},
        {"Stornofaktry1", "formOperations"},
        {"Odoslaniespravy1", "formEkasaBills"},
        {"mitemPrintOff", "formEkasaBills"},
    };
    window->show();
    // Before start() the window is visible but its commands must do nothing, so whileShown()
    // returns false.
    EXPECT_FALSE(whileShown(
        form("formConfig"), [&] { choose("Konfiguracia1"); }, [] {}));
    EXPECT_FALSE(whileShown(
        form("formInfo"), [&] { choose("Info1"); }, [] {}));
    start();
    for (const auto& entry : cases)
        EXPECT_TRUE(whileShown(
            form(entry.second), [&] { choose(entry.first); }, [] {}))
            << entry.first;
}

TEST_F(Commands, AShortcutWorksInTheMainWindow)
{
    start();
    window->showNormal();
    window->activateWindow();
    // A shortcut reaches the window only while it is active, so the key must wait for the window
    // system.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));
    QTest::keyClick(&*window, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return shop.printer().paper().bytes().find("\x1Bp") != std::string::npos; }));
}

/// Ctrl+Alt+O sends the offline documents with a printer of the PX2100 family. A PX3100 sends its own, so its menu
/// hides that item, and the shortcut does nothing.
TEST(Shortcuts, SendTheOfflineDocumentsOnlyWhereTheMenuOffersIt)
{
    const std::pair<sim::PrinterFamily, bool> cases[] = {{sim::PrinterFamily::Px2100, true},
                                                         {sim::PrinterFamily::Px3100, false}};
    for (const auto& [family, opens] : cases) {
        SCOPED_TRACE(opens);
        Program program({.printer = family});
        program.start();
        program.window->showNormal();
        program.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&*program.window));
        QWidget& offline = Program::form("formEkasaBills");
        // Filled only while the form is open; it stays empty where the shortcut does nothing,
        // which the last check relies on.
        std::string shown;
        const auto press = [&] { QTest::keyClick(&*program.window, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier); };
        EXPECT_EQ(whileShown(offline, press, [&] { shown = textOf(offline, "btnSendAll"); }), opens);
        EXPECT_EQ(shown, opens ? "Odoslať všetky doklady" : "");
    }
}

TEST_F(Commands, ReportsAndTheCopyArePrintedAndTheDailyClosureOnlyAfterYes)
{
    start();
    sell();
    // Waits for the receipt and takes it off the paper. Otherwise the check for empty paper below
    // would find the sale.
    ASSERT_TRUE(printed("UID: "));
    // No answer is queued, so the question is not confirmed and nothing may be printed.
    choose("DSummary");
    EXPECT_THAT(desktop.takeTexts(), ElementsAre("Vykonať dennú uzávierku?"));
    EXPECT_EQ(shop.printer().paper().text(), "");

    // A single Yes is enough for the loop, because the daily closure is the one item in it that
    // asks.
    desktop.answer({QMessageBox::Yes});
    const std::pair<const char*, const char*> cases[] = {
        {"Kopiaposledndoklad1", "Káva zrnková"}, {"XSummary", "PRIEBE"}, {"DSummary", "DENN"}, {"MSummary", "MESA"}};
    for (const auto& [item, text] : cases) {
        choose(item);
        EXPECT_TRUE(printed(text)) << item;
    }
}

TEST_F(Commands, ACopyOfNothingIsReported)
{
    start();
    choose("Kopiaposledndoklad1");
    EXPECT_THAT(desktop.takeTexts(), ElementsAre("Tlačená kópia dokladu neexistuje v CHDU"));
}

TEST_F(Commands, DuringABillThePosCanOnlyAskForTheConnectionWhichThenWaits)
{
    start();
    beginSale();
    // Taken during the open bill: neither message may cause an exchange with the printer, since
    // that would cut into the receipt.
    const int exchanges = shop.printer().count();
    send(0xFF06);
    send(0xFF05);
    // Time for a wrong exchange to show up; without it the comparison would pass too early.
    QTest::qWait(100);
    EXPECT_EQ(shop.printer().count(), exchanges);

    finishSale();
    // The connection request was kept and runs after the bill. The other message was dropped, so
    // there is no box.
    EXPECT_TRUE(waitFor([&] { return text("statusNotice") == "Tlačiareň je pripojená"; }));
    EXPECT_THAT(desktop.takeTexts(), IsEmpty());
}

TEST_F(Commands, ThePosAsksForTheOperatorsCommands)
{
    start();
    // The sale is made while the server cannot be reached and stays as an offline document after
    // the server is back. The information box counts it, and the last request sends it.
    shop.server().setFault(sim::EkasaFault::unreachable());
    sell();
    shop.server().setFault(sim::EkasaFault::none());
    ASSERT_TRUE(printed("Káva zrnková"));
    // Lets earlier work settle and throws away its boxes, so the next box belongs to this request.
    const auto request = [&](std::uint32_t wParam) {
        QTest::qWait(50);
        desktop.takeBoxes();
        send(wParam);
    };

    request(0xFF01);
    EXPECT_TRUE(printed("Káva zrnková"));
    request(0xFF02);
    EXPECT_TRUE(printed("PRIEBE"));
    request(0xFF03);
    EXPECT_EQ(desktop.nextBox().text, "Vykonať dennú uzávierku?");
    request(0xFF06);
    EXPECT_THAT(desktop.nextBox().text,
                AllOf(StartsWith("Model:"), HasSubstr("Offline Count:\t1"), HasSubstr("SWID: ")));

    bool infoWasShown = false;
    const auto open = [&] {
        request(0xFF07);
        // Keeps this call from returning until the form has been seen, because the message may be
        // handled only after send() has returned.
        EXPECT_TRUE(waitFor([&] { return infoWasShown; }));
    };
    whileShown(form("formInfo"), open, [&] { infoWasShown = true; });
    request(0xFF04);
    EXPECT_TRUE(waitFor([&] { return shop.printer().chdu().offlineDocuments().empty(); }));
}

TEST_F(Commands, TheChduInformationOffersToCorrectARejectedReceipt)
{
    start();
    shop.server().setFault(sim::EkasaFault::unreachable());
    sell();
    shop.server().setFault(sim::EkasaFault::none());
    // The second sale makes the shop send the waiting receipt as well, and it is that request
    // which is rejected.
    shop.server().setFaultAt(2, sim::EkasaFault::reject(-12));  // The offline receipt, which follows the next sale.
    sell();
    ASSERT_TRUE(shop.printer().chdu().errorReceipt());
    desktop.takeBoxes();

    desktop.answer({QMessageBox::Yes});
    choose("CHDUInfo1");
    EXPECT_THAT(desktop.nextBox().text, StartsWith("Model:"));
    EXPECT_EQ(desktop.nextBox().text, "CHDU obsahuje chybný bloček, chcete ho opraviť?");
    // The window is enabled again when the correction is over. Waiting for this too keeps the
    // count below from being read halfway.
    EXPECT_TRUE(waitFor([&] { return !shop.printer().chdu().errorReceipt() && window->isEnabled(); }));
    // The second sale and the corrected receipt.
    EXPECT_EQ(shop.server().registeredCount(), 2U);
}

TEST(CommandsOfAPx3100, AskThePrinterItself)
{
    Program program({.printer = sim::PrinterFamily::Px3100});
    program.start();
    program.choose("CHDUInfo1");
    EXPECT_THAT(program.desktop.nextBox().text, HasSubstr("Offline doklady: 0"));
    program.choose("printerStatus");
    EXPECT_THAT(program.desktop.nextBox().text, HasSubstr("Online: true"));
    program.choose("XSummary");
    // Compares whole jobs and wants exactly one, so a report sent twice fails.
    EXPECT_TRUE(waitFor([&] { return std::ranges::count(program.shop.px3100().jobs(), "\033x\033e") == 1; }));
}

TEST_F(Commands, OutsideProgramsAreStartedOrMissed)
{
    // The scripts leave a .ran file beside themselves as proof that they were started. The space
    // in "my tool" checks that the path is passed on in one piece.
    for (const char* name : {"servisna_podpora.exe", "my tool"}) {
        sandbox.write(name, "#!/bin/sh\ntouch \"$0.ran\"\n");
        permissions(sandbox.folder() / name, std::filesystem::perms::owner_all);
    }
    sandbox.write("service.org", "Servis s.r.o.");
    // One program that exists, one that is missing and an empty entry, which the items PRG11,
    // PRG21 and PRG31 stand for.
    sandbox.config().extProg = {sandbox.path("my tool"), "/no/such", ""};

    // The submenu is brought up to date when it is about to open, so the signal has to come before
    // the items are used. After it the empty entry cannot be chosen.
    emit find<QAction>(*window, "menuItemExternPrg").menu()->aboutToShow();
    EXPECT_THROW(choose("PRG31"), std::logic_error);
    for (const char* item : {"PRG11", "PRG21", "Servisnapodpora1"})
        choose(item);
    const std::vector<ShownBox> boxes = desktop.takeBoxes();
    // The existing program brings no box. The missing one brings the warning, and the service item
    // a text that ends with the content of service.org.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "File: '/no/such' does not exist");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_THAT(boxes[1].text, EndsWith("Servis s.r.o."));
    // The programs run as processes of their own, so their files may appear later.
    EXPECT_TRUE(waitFor([&] { return sandbox.exists("my tool.ran") && sandbox.exists("servisna_podpora.exe.ran"); }));
}

}  // namespace
}  // namespace nolta::test
