/*
 * Checks the expert page (test mode, cash drawer, language, style and VAT rates) and the firmware
 * panel, which starts an outside program. Changes to the printer go through the running model and
 * wait for a receipt in progress, so those tests poll for the result. The firmware tests replace
 * PATH with a folder of small shell scripts, so that each test decides whether a terminal can be
 * found and what the updater writes down.
 */
#include <QComboBox>
#include <filesystem>

#include <fmt/core.h>

#include "output/scripts.h"
#include "ui/common/styles.h"
#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

using ConfigExpert = ConfigWindow;

TEST_F(ConfigExpert, TestModeGoesTheOtherWayFromThePrintersWhateverTheButtonSays)
{
    run({.printer = sim::PrinterFamily::Px3100});
    goTo("btnExpert");
    EXPECT_THAT(pressAndRead("btnSetTest"), IsEmpty());
    EXPECT_TRUE(shop->px3100().testMode());
    EXPECT_TRUE(isOn("swTest"));
    EXPECT_EQ(text("btnSetTest"), "Cancel test mode");

    model->setTestMode(false);  // As the POS may, behind the window's back.
    // The button still offers to cancel, yet this press switches the mode on, because the
    // direction comes from the printer's state and not from the caption.
    EXPECT_THAT(pressAndRead("btnSetTest"), IsEmpty());
    EXPECT_TRUE(shop->px3100().testMode());

    choose("comboLang", "SK");
    EXPECT_EQ(text("btnSetTest"), "Zruš Test mód");
    EXPECT_THAT(pressAndRead("btnSetTest"), IsEmpty());
    EXPECT_FALSE(shop->px3100().testMode());
    EXPECT_FALSE(isOn("swTest"));
}

TEST_F(ConfigExpert, TheDrawerAndTestModeWaitForTheBillInProgress)
{
    run();
    goTo("btnExpert");
    set("comboDrawer", "EPSON 4-5");
    {
        // Both presses fall within the unfinished receipt, so after settling the test mode is
        // still off in the settings.
        const BillInProgress bill(*this);
        press("btnTestDrawer");
        press("btnSetTest");
        settle();
        EXPECT_FALSE(sandbox.config().printer.test);
    }
    // The button is enabled again once the change of mode is through; reading the setting earlier
    // would race with the model.
    ASSERT_TRUE(waitFor([this] { return isEnabled("btnSetTest"); }));
    EXPECT_TRUE(sandbox.config().printer.test);
    EXPECT_TRUE(waitFor([this] { return shop->printer().paper().bytes().ends_with("\x1B\x70\x31\x14\x96"); }));
    // The pulse followed the drawer picked on screen, while the stored type stays 0 because
    // nothing was saved.
    EXPECT_EQ(sandbox.config().printer.drawerType, 0);
}

TEST_F(ConfigExpert, ALanguageIsShownAtOnceAndKeptOnlyIfSaved)
{
    install();
    logIn();
    choose("comboLang", "SK");
    EXPECT_EQ(text("btnUser"), "Užívateľia");
    // Opening the window anew drops the unsaved choice, so the save after it still writes EN.
    logIn();
    EXPECT_EQ(text("btnUser"), "Users");
    save();
    EXPECT_EQ(stored().at("GENERAL lang"), "EN");

    choose("comboLang", "SK");
    save();
    logIn();
    EXPECT_EQ(text("btnUser"), "Užívateľia");
}

TEST_F(ConfigExpert, OnlyTheOperatorsChoiceRewritesTheStyleForTheNextStart)
{
    // Applied before the window opens, so that the list has a style to show although no style.ini
    // exists.
    qm3100::ui::applyStyle("Sky");
    install();
    logIn();
    goTo("btnExpert");
    EXPECT_EQ(find<QComboBox>(form, "comboStyle").currentText(), "Sky");
    // The program itself put "Sky" into the list, and a save must not take that for a choice and
    // write the file.
    save();
    EXPECT_FALSE(sandbox.exists("style.ini"));

    choose("comboStyle", "Glossy");
    EXPECT_THAT(desktop.takeTexts(), ElementsAre("Zmena štýlu sa prejaví až po reštarte aplikácie"));
    // The choice is written at once, without a save, while the running program keeps its style.
    EXPECT_EQ(qm3100::ui::storedStyle(), "Glossy");
    EXPECT_EQ(qm3100::ui::activeStyle(), "Sky");
}

TEST_F(ConfigExpert, TheVatPageShowsThePrintersRatesAndTakesNoOthers)
{
    install({.printer = sim::PrinterFamily::Px3100});
    // The rates have to be in the printer before the model starts, and the login comes last so
    // that the window can show them.
    shop->px3100().setVatRates({21, 11, 0, 4, 18, 9, 3});
    startModel();
    logIn();
    set("editDph1", "50");
    save();

    std::string rates;
    for (const char* field : {"1", "2", "Free", "3", "1O", "2O", "3O", "1N", "2N", "3N"})
        rates += text(QString("editDph") + field) + ' ';
    // The first seven stand in the order given to setVatRates(): field 1 reads 21 again, so the 50
    // put there is gone. The last three, 23 19 5, are not from that call.
    EXPECT_EQ(rates, "21 11 0 4 18 9 3 23 19 5 ");
}

/// The firmware panel on view, on a machine whose only programs are in "bin".
class ConfigFirmware : public ConfigWindow {
protected:
    static constexpr char kStarted[] = "Po napálení firmware CHDU zatvorte a spustite aplikáciu RK3100WIN.";
    // The space, the parentheses, the dollar sign and the semicolon each mean something to a
    // shell, so a path passed on without quotes would be split or expanded.
    static constexpr char kFirmware[] = "new $(fw); 2.vsfw";

    ConfigFirmware()
    {
        run({.link = sim::PrinterLink::Serial});
        qm3100::dal::writeMissingScripts();
        writeProgram("CHDU3100_FW/CHDU3100_fwupd.exe", "#!/bin/sh\nprintf '[%s]' \"$@\"; echo\n");
        sandbox.write(kFirmware, "");
        // With PATH cut down to "bin" these two tools would not be found, so small wrappers call
        // them by their full path.
        for (const char* tool : {"dirname", "basename"})
            writeProgram(fmt::format("bin/{}", tool), fmt::format("#!/bin/sh\nexec /usr/bin/{} \"$@\"\n", tool));
        // From here on no terminal can be found unless a test writes one into "bin".
        qputenv("PATH", sandbox.path("bin").c_str());

        goTo("btnExpert");
        find(form, "PanelFirmware").show();
        fill("LabeledEditFlash", QString::fromStdString(sandbox.path(kFirmware)));
    }

    // The environment belongs to the whole process, so PATH has to be put back or later tests
    // would run with the cut-down one.
    ~ConfigFirmware() override { qputenv("PATH", path_); }

    void writeProgram(const std::string& name, std::string_view text) const
    {
        sandbox.write(name, text);
        // Without the right to execute, the file could not be started as a program.
        fs::permissions(sandbox.folder() / name, fs::perms::owner_all);
    }

    /// Waits until the script has said its last word into that file.
    void expectUpdateIn(const std::string& file)
    {
        // The script runs on its own after the button returns, so its output is polled until the
        // closing prompt; a timeout prints what was there so far.
        ASSERT_TRUE(waitFor([&] { return sandbox.read(file).ends_with("Enter...\n"); })) << sandbox.read(file);
        EXPECT_THAT(sandbox.read(file),
                    HasSubstr(fmt::format("[--chdu-port][{}][--chdu-baud-rate][115200][unit-sfw-upgrade][{}]\n",
                                          shop->printer().serialPort(), sandbox.path(kFirmware))));
    }

private:
    // Initialised before the constructor's body replaces PATH, so it holds the earlier value for
    // the destructor.
    const QByteArray path_ = qgetenv("PATH");
};

TEST_F(ConfigFirmware, TheUpdaterGetsThePortToItselfAndThePathWhole)
{
    // Drops a receipt file in while the box is up. That it still lies there after settling, and
    // that a direct job is refused, shows that the model no longer takes work that would need the
    // port.
    desktop.onBox = [this](QMessageBox&) { sandbox.write("blocek.txt", kReceiptJob); };
    EXPECT_THAT(pressAndRead("ButtonFlashFirmware"), ElementsAre(kStarted));
    expectUpdateIn("CHDU3100_FW/firmware.log");

    settle();
    EXPECT_TRUE(sandbox.exists("blocek.txt"));
    EXPECT_FALSE(model->submitPrintJob(kReceiptJob));
}

TEST_F(ConfigFirmware, RunsInATerminalAndWithoutAChduOnlyIfTheOperatorInsists)
{
    // Runs the rest of its command line only if the first argument is -e, and sends the output to
    // screen.txt, which is therefore read here in place of firmware.log.
    writeProgram("bin/xterm", "#!/bin/sh\n[ \"$1\" = -e ] && shift && exec \"$@\" >screen.txt\n");
    shop->printer().switchOff();
    const auto question = StartsWith("CHDU3100 nenájdené.\n");
    // Answers the question once with No, after which the model must still listen, and once with
    // Yes, after which the update starts.
    desktop.answer({QMessageBox::No, QMessageBox::Yes});
    EXPECT_THAT(pressAndRead("ButtonFlashFirmware"), ElementsAre(question));
    EXPECT_TRUE(model->isListening());

    EXPECT_THAT(pressAndRead("ButtonFlashFirmware"), ElementsAre(question, kStarted));
    expectUpdateIn("CHDU3100_FW/screen.txt");
}

TEST_F(ConfigFirmware, ALaunchThatFailsIsReportedAndTheTillGoesOn)
{
    // The file may be executed but names an interpreter that does not exist, so the launch itself
    // fails.
    writeProgram("bin/xterm", "#!/no/such/shell\n");
    EXPECT_THAT(pressAndRead("ButtonFlashFirmware"), ElementsAre(StartsWith(sandbox.path("bin/xterm: "))));

    fs::remove_all(sandbox.folder() / "CHDU3100_FW");
    EXPECT_THAT(
        pressAndRead("ButtonFlashFirmware"),
        ElementsAre("Cannot find directory", "Program CHDU3100_FWUPD.bat nie je nainštalovaný v adresari CHDU3100_FW"));
    // Neither failed attempt may leave the till without its printer, so a sale still has to come
    // out on paper.
    sell();
    EXPECT_THAT(takePaper(), HasSubstr("UID: "));
}

}  // namespace
}  // namespace nolta::test
