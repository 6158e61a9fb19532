/*
 * Saves the configuration window in situations ranging from a plain save to a program that is
 * ending. Each test looks at some mix of the message shown, the settings on disk, and whether the
 * model works with the new values. Tests that begin with `run` have a model working behind the
 * window. Those that begin with `install` and `logIn` reach the window without one, so a save
 * there writes the file and leaves applying it to a later start.
 */
#include <filesystem>

#include "platform/tcp_client.h"
#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

using ConfigSaving = ConfigWindow;

TEST_F(ConfigSaving, ChangesNoKeyByItselfAndLeavesTheTillWorking)
{
    run();
    sell();
    // Taken after the sale, so the comparison below covers just the save.
    const StoredSettings before = stored();
    // With the file gone, equal settings afterwards mean that the save wrote it anew in full, not
    // that it left the old one alone.
    std::filesystem::remove(sandbox.folder() / "config.ini");
    // The box appears before the save counts as finished, so a handler still finds it in progress.
    desktop.onBox = [this](QMessageBox&) { EXPECT_TRUE(form.isSaving()); };

    EXPECT_THAT(save(), ElementsAre(kSaved));
    EXPECT_THAT(changes(before, stored()), IsEmpty());
    EXPECT_THAT(toldMainWindow.take(), ElementsAre("save started", "last document 25031400001"));
    EXPECT_EQ(text("btnSaveConfig"), "Save configuration");

    sandbox.write("blocek.txt", kReceiptJob);
    // One document is from `sell`, the second from the job file, which shows that the file is
    // still being picked up after the save.
    EXPECT_TRUE(waitFor([this] { return shop->server().registeredCount() == 2; }));
}

TEST_F(ConfigSaving, AnotherPrinterAndListenerTakeEffectWithoutARestart)
{
    run({.link = sim::PrinterLink::Serial});
    sim::Px3100 other;
    goTo("btnListener", "btnTcpServer");
    press("swUseTcp");
    goTo("btnConnection", "btnTcpIp");
    press("swConnected");
    fill("editTcpPort", QString::number(other.tcpPort()));
    EXPECT_THAT(save(), ElementsAre(kSaved));
    EXPECT_FALSE(isEnabled("cardId"));

    // A bait for the file listener that the save has replaced. It is written before the TCP job,
    // so it has had its chance by the time that job is printed.
    sandbox.write("blocek.txt", kReceiptJob);
    platform::TcpClient pos;
    pos.connect("127.0.0.1", shop->listenerPort(), 60s);
    pos.write(kReceiptJob, 60s);
    EXPECT_TRUE(waitFor([&] { return other.documents().size() == 1 && !model->isBusy(); }));
    settle();
    EXPECT_TRUE(sandbox.exists("blocek.txt"));
    EXPECT_EQ(shop->server().registeredCount(), 0);
    // `other` is local to the test and is destroyed before the fixture's model, so the model has
    // to let go of it here.
    model->disconnectPrinter();
}

TEST_F(ConfigSaving, AFileThatCannotBeWrittenIsNeverReportedAsSaved)
{
    install();
    std::filesystem::remove(sandbox.folder() / "config.ini");
    // Writing a file beneath that name makes `config.ini` a folder that is not empty.
    sandbox.write("config.ini/in the way", "");
    const std::string failure = "The configuration could not be saved\nSúbor " + sandbox.path("config.ini") +
                                " sa nepodarilo uložiť: na jeho mieste je priečinok.";
    logIn();
    EXPECT_THAT(save(), ElementsAre(failure));

    // With a model running the same failure says more, because the change already works in memory
    // though it is not on disk.
    startModel();
    desktop.onBox = [](QMessageBox& box) { screenshot(box, "config-not-saved"); };
    EXPECT_THAT(save(), ElementsAre(failure + "\nThe change is in force while the program runs, but would not be "
                                              "after the next start. Remove the cause, and save again."));
    EXPECT_TRUE(isEnabled("btnSaveConfig"));
}

/// A change that no save would keep is refused, as the POS's is, and none of it takes effect.
TEST_F(ConfigSaving, AChangeOverSettingsThatCannotBeReadWholeIsRefusedAndNothingChanges)
{
    run();
    const std::string cut = sandbox.read("config.ini") + "tcpHo";
    sandbox.write("config.ini", cut);
    ASSERT_FALSE(sandbox.config().load());
    set("editSumaStr", "Spolu:");
    desktop.onBox = [](QMessageBox& box) { screenshot(box, "config-refused"); };
    EXPECT_THAT(save(), ElementsAre(AllOf(StartsWith("Nastavenie sa nezmenilo, lebo by sa nedalo uložiť. Súbor " +
                                                     sandbox.path("config.ini") + " je neúplný"),
                                          HasSubstr("tcpHo"))));
    EXPECT_EQ(sandbox.config().sumStr, "Suma celkom:");
    EXPECT_EQ(sandbox.read("config.ini"), cut);
    EXPECT_TRUE(isEnabled("btnSaveConfig"));
}

TEST_F(ConfigSaving, APrinterThatCannotBeReachedIsReportedAndCanBeCorrected)
{
    run();
    shop->printer().switchOff();
    // Writing the file succeeds without a printer, so the save is reported as usual and the
    // connection failure arrives separately, through `screen.errors`.
    EXPECT_THAT(save(), ElementsAre(kSaved));
    EXPECT_THAT(screen.errors.take(), testing::Not(IsEmpty()));

    shop->printer().switchOn();
    // Nothing was edited in between: saving again is enough to reach the printer.
    EXPECT_THAT(save(), ElementsAre(kSaved));
    sell();
    EXPECT_EQ(shop->server().registeredCount(), 1);
}

TEST_F(ConfigSaving, TheSettingThatKeepsTheModelFromStartingCanBeCorrected)
{
    // Holds its port until the test ends, so the start at the end can succeed only through the
    // corrected port number.
    const sim::Px2100 squatter;
    install({.listener = sim::JobListener::Tcp,
             .settings = {{"LISTENER", {{"tcpPort", std::to_string(squatter.tcpPort())}}}}});
    ASSERT_EQ(failureOf([this] { startModel(); }).code, -1240);

    logIn();
    goTo("btnExpert");
    goTo("btnConnection");
    EXPECT_THAT(pressAndRead("btnTestTcp"), ElementsAre("The print manager is not running"));
    set("editTcpServerPort", QString::number(shop->listenerPort()));
    EXPECT_THAT(save(), ElementsAre("Configuration saved\nClose this window to apply it"));

    // Reads the file back, so the start depends on what was stored and not on values left in
    // memory.
    sandbox.reloadConfig();
    EXPECT_NO_THROW(startModel());
}

TEST_F(ConfigSaving, WaitsForTheBillInProgressAndMeanwhileRefusesActionsAndClosing)
{
    run();
    set("editSumaStr", "Spolu:");
    {
        // The save cannot go on until this scope ends the bill, so the checks inside it see a save
        // that is waiting.
        const BillInProgress bill(*this);
        press("btnSaveConfig");
        EXPECT_EQ(text("btnSaveConfig"), "Detecting..");
        EXPECT_FALSE(isEnabled("btnSaveConfig"));

        goTo("btnConnection");
        EXPECT_THAT(pressAndRead("btnTestTcp"), ElementsAre("Please wait until saving is finished"));
        goTo("btnUser");
        press("swExpert");
        EXPECT_TRUE(isOn("swExpert"));
        form.close();
        settle();
        EXPECT_TRUE(form.isVisible());
        // The new text stays out of the configuration until the bill ends, which is why that bill
        // still prints the old one.
        EXPECT_EQ(sandbox.config().sumStr, "Suma celkom:");
    }
    EXPECT_THAT(awaitSave(), ElementsAre(kSaved));
    // The closing asked for during the save was put off, not dropped.
    EXPECT_FALSE(form.isVisible());
    EXPECT_THAT(takePaper(), HasSubstr("Suma celkom:"));
    sell();
    EXPECT_THAT(takePaper(), HasSubstr("Spolu:"));
}

TEST_F(ConfigSaving, IsFinishedSilentlyWhenTheProgramEnds)
{
    run();
    set("editExtension", "new");
    press("btnSaveConfig");
    // The form lets go of the model before it is destroyed, while the save has only just been
    // started.
    form.setModel(nullptr);
    model.reset();
    settle();
    EXPECT_FALSE(form.isSaving());
    EXPECT_EQ(stored().at("PATHS extension"), "new");
}

}  // namespace
}  // namespace nolta::test
