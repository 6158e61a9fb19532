/*
 * Drives the till's main window through its life, from start-up and sales through forms used
 * during a sale to failed starts, a second instance and closing. Each test builds its own Program,
 * acts through menu choices, widgets and sales, and then reads widget texts, collected message
 * boxes, sandbox files or the simulated printer. Where a sale has to stay in progress, beginSale()
 * opens it and finishSale() lets it end, and what is asserted between the two calls holds only
 * during that time. Taking the box texts also empties the collection, so a later check for no
 * boxes covers just what happened since.
 */
#include <QLineEdit>
#include <optional>
#include <vector>

#include <gmock/gmock.h>

#include "platform/message_channel.h"
#include "ui/common/styles.h"
#include "ui/main_window/program.h"

namespace nolta::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::StartsWith;

TEST(MainWindow, StartsMinimisesAndShowsTheFiguresOfEachSale)
{
    Program program;
    program.window->show();
    screenshot(*program.window, "welcome");
    program.start();
    EXPECT_TRUE(program.window->isMinimized()) << "Without a tray it must not vanish";
    EXPECT_TRUE(program.window->isVisible());
    program.sell();

    // The document number is the date followed by the daily figure: 14.03.2025 and 00001 give
    // 25031400001. The turnovers include their tax, so 2.88 at 23% holds 2.88 * 23 / 123 = 0.54,
    // and 8.27 at 19% holds 8.27 * 19 / 119 = 1.32.
    const std::pair<const char*, const char*> fields[] = {
        {"editDoklNum", "25031400001"}, {"editBl", "00001"},           {"Edit_datum", "14.03.2025"},
        {"LabelDph1", "Obr. 23%"},      {"editObrat1", "2.88"},        {"editDph1", "0.54"},
        {"LabelDph2", "Obr. 19%"},      {"editObrat2", "8.27"},        {"editDph2", "1.32"},
        {"editRezim", "TCP/IP"},        {"labelListener", ""},         {"labelState", Program::kReady},
        {"statusVersion", "2.5.3"},     {"statusFamily", "PX3100WIN"},
    };
    for (const auto& [name, text] : fields)
        EXPECT_EQ(program.text(name), text) << name;
    EXPECT_THAT(program.text("editUid"), StartsWith("O-"));
    EXPECT_THAT(program.desktop.takeTexts(), IsEmpty());

    // The start left the window minimised, so it is brought back before the styles are captured.
    program.window->showNormal();
    for (const std::string& style : qm3100::ui::styleNames()) {
        qm3100::ui::applyStyle(style);
        screenshot(*program.window, "main-" + style);
    }
    // The window is already built, so this shows that its menu texts follow a change of language
    // without a new start.
    Lang::loadLanguage("EN");
    EXPECT_EQ(program.text("Vklad1"), "Deposit");
}

TEST(MainWindow, WithAPx2100TheExemptRowShowsTheThirdLevel)
{
    // An octal escape takes at most three digits, so "\0333NNN" is ESC followed by the characters
    // 3NNN.
    const std::string job = "\033b\r\n^DA^k\r\n^Q1^k x ^J3.00^k \0333NNN 3.00 EUR\r\n\033k 3.00 EUR\r\n\033e";
    Program program;
    program.start();
    program.sell(job);
    EXPECT_THAT(program.desktop.takeTexts(), IsEmpty());
    // The 3.00 goes to the exempt sum alone; the third rate keeps its own label and stays at 0.00.
    EXPECT_EQ(program.text("editOsl"), "3.00");
    EXPECT_EQ(program.text("LabelDph3"), "Obr. 5%");
    EXPECT_EQ(program.text("editObrat3"), "0.00");
}

TEST(MainWindow, APx3100HasNoOfflineSendingAndATcpListenerShowsItsAddress)
{
    Program program({.printer = sim::PrinterFamily::Px3100, .listener = sim::JobListener::Tcp});
    program.start();
    EXPECT_EQ(program.text("statusFamily"), "PX3100");
    EXPECT_EQ(program.text("LabelDph3"), "Obr. 0%");
    // choose() throws for an item that the operator could not pick, so the exception is the proof
    // that the item is unavailable.
    EXPECT_THROW(program.choose("Odoslaniespravy1"), std::logic_error);
    // The address depends on the machine and is matched by its shape only, while the port must be
    // the configured one.
    EXPECT_THAT(program.text("labelListener"),
                MatchesRegex("TCP Server: [0-9.]+ : " + std::to_string(program.shop.listenerPort())));
}

/// The main window and the menu wait for the document. A form that makes one stays the operator's, and says that the
/// printer is busy when asked to print meanwhile, with what was typed still there.
TEST(MainWindow, DuringABillAFormSaysThatThePrinterIsBusyAndKeepsItsEntries)
{
    Program program;
    program.start();
    struct Case {
        const char* item;
        const char* form;
        std::vector<const char*> fields;
        const char* button;
    };
    const Case cases[] = {
        {"Mincovka1", "formMincovka", {"editCent1"}, "Button1"},
        {"Vklad1", "formOperations", {"editAmount", "editValue"}, "buttonPrint"},
        {"Poloha1", "formLocation", {"editOther"}, "btnSave"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.form);
        QWidget& form = Program::form(each.form);
        // Runs while the form is open. The first field gets the focus before the sale begins, so
        // that the refusal can be shown to leave both the entries and the cursor where they were.
        const auto use = [&] {
            for (const char* field : each.fields)
                find<QLineEdit>(form, field).setText("5");
            auto& edit = find<QLineEdit>(form, each.fields.front());
            edit.setFocus();
            program.beginSale();
            EXPECT_FALSE(program.window->isEnabled());
            EXPECT_THROW(program.choose("Konfiguracia1"), std::logic_error);
            EXPECT_EQ(program.text("labelProcess"), "Spracúva sa doklad");
            screenshot(*program.window, "main-processing");

            click(form, each.button);
            EXPECT_THAT(program.desktop.takeTexts(), ElementsAre("Printer is busy"));
            EXPECT_TRUE(form.isVisible());
            for (const char* field : each.fields)
                EXPECT_EQ(textOf(form, field), "5") << field;
            EXPECT_EQ(form.focusWidget(), &edit);
            program.finishSale();
            // The window is enabled again through events that follow the end of the sale, hence
            // the wait. The next case needs it, because its menu item cannot be chosen while the
            // window is disabled.
            ASSERT_TRUE(waitFor([&] { return program.window->isEnabled(); }));
            EXPECT_EQ(program.text("labelProcess"), "");
        };
        EXPECT_TRUE(whileShown(
            form, [&] { program.choose(each.item); }, use));
    }
    // One Program serves all three cases, so its log must hold one refusal with -510 from each
    // form.
    EXPECT_THAT(program.log.entries.take(), Contains(Field(&Coded::code, -510)).Times(3));
}

/// The save waits for the document, which the window says, and stores what was typed once the document is done.
TEST(MainWindow, ASaveDuringABillWaitsForItAndKeepsTheEntries)
{
    Program program;
    program.start();
    QWidget& config = Program::form("formConfig");
    const auto save = [&] {
        find<QLineEdit>(config, "editLoginPass").setText("test");
        click(config, "buttonLogin");
        find<QLineEdit>(config, "editComRInter").setText("1234");
        // The sale starts after the typing and before the click, so the save meets a document in
        // progress. Until finishSale() the button stays disabled and the stored value is still the
        // old one.
        program.beginSale();
        click(config, "btnSaveConfig");
        EXPECT_FALSE(find(config, "btnSaveConfig").isEnabled()) << "It says that it is saving";
        EXPECT_NE(program.sandbox.config().serial.comReadInter, 1234);
        program.finishSale();
        EXPECT_EQ(program.desktop.nextBox().text, "Nastavenie je uložené");
        EXPECT_EQ(program.sandbox.config().serial.comReadInter, 1234);
        EXPECT_EQ(textOf(config, "editComRInter"), "1234");
    };
    EXPECT_TRUE(whileShown(
        config, [&] { program.choose("Konfiguracia1"); }, save));
    // The sale that held the save up was itself completed and printed.
    EXPECT_TRUE(program.printed("UID: "));
}

TEST(MainWindow, WithoutAModelItStaysOnViewAndTriesAgainAfterTheConfiguration)
{
    Program program({.listener = sim::JobListener::Tcp});
    // Points the listener at the port that the simulated printer already occupies, so the start
    // fails; std::exchange keeps the usable port for the repair below.
    const int freePort = std::exchange(program.sandbox.config().tcpListener.port, program.shop.printer().tcpPort());
    program.start();
    EXPECT_EQ(program.desktop.nextBox().title, "RK3100 Error");
    EXPECT_EQ(program.text("labelState"), Program::kAttention);
    EXPECT_FALSE(program.window->isMinimized());
    // Without a model the choice must neither throw nor leave a box, since the box check at the
    // end would find it.
    program.choose("Kopiaposledndoklad1");

    const auto fixPort = [&] { program.sandbox.config().tcpListener.port = freePort; };
    EXPECT_TRUE(whileShown(
        Program::form("formConfig"), [&] { program.choose("Konfiguracia1"); }, fixPort));
    program.start();
    EXPECT_EQ(program.text("labelState"), Program::kReady);
    EXPECT_THAT(program.desktop.takeTexts(), IsEmpty());
}

TEST(MainWindow, AFirstStartEndsInTheConfigurationWindow)
{
    Program program;
    // Has to come after the Program is built, which sets up the sandbox, and before start() looks
    // for the configuration.
    std::filesystem::remove(program.sandbox.folder() / "config.ini");
    EXPECT_TRUE(whileShown(
        Program::form("formConfig"), [&] { program.start(); }, [] {}));
}

TEST(MainWindow, ATillWhoseMessageChannelIsTakenSaysSoAndDoesNotServe)
{
    Program program;
    // Holds the till's channel name before the start does; resetting the optional later destroys
    // the channel and frees the name.
    std::optional<platform::MessageChannel> other(std::in_place, program.shop.messageName(), [](auto, auto) {});
    program.start();
    const ShownBox box = program.desktop.nextBox();
    EXPECT_EQ(box.title, "RK3100 Error");
    EXPECT_THAT(box.text, HasSubstr(".sock už drží iný spustený program tohto účtu"));
    EXPECT_EQ(program.text("labelState"), Program::kAttention);
    EXPECT_FALSE(program.window->isMinimized());

    other.reset();
    program.window->hide();  // Coming on view again tries anew.
    program.start();
    EXPECT_EQ(program.text("labelState"), Program::kReady);
    EXPECT_THAT(program.desktop.takeTexts(), IsEmpty());
}

TEST(MainWindow, ASecondInstanceIsTurnedAwayAndRestoresTheFirst)
{
    Program program;
    const std::string title = program.sandbox.config().messages.idApp;
    ASSERT_TRUE(program.instance.claim(title));
    program.start();

    qm3100::ui::SingleInstance second;
    EXPECT_FALSE(second.claim(title));
    // A different title does not help, because the claim also covers the folder that both
    // instances share.
    EXPECT_FALSE(second.claim(title + "2")) << "The folder is taken";
    qm3100::ui::SingleInstance::askToRestore(title);
    EXPECT_TRUE(waitFor([&] { return !program.window->isMinimized(); }));
}

TEST(MainWindow, ClosingAsksFirstAndLetsTheBillInProgressFinish)
{
    Program program;
    program.start();
    program.choose("UkonciRK3100");  // Enter means No.
    EXPECT_THAT(program.desktop.takeTexts(), ElementsAre(StartsWith("Ukončiť aplikáciu tlačového manažéra?\n")));

    program.beginSale();
    // Posted so that the close runs inside exec(): a quit requested before the event loop runs
    // would not end it. The sale is still open when exec() returns, and the job file's removal and
    // the printed UID show that it was completed.
    platform::mainThread().post([&] { program.window->close(); });
    QApplication::exec();
    program.finishSale();
    program.window->releaseModel();
    EXPECT_FALSE(program.sandbox.exists("blocek.txt"));
    EXPECT_THAT(program.shop.printer().paper().text(), HasSubstr("UID: "));
}

TEST(MainWindow, ClosingDuringStartUpWaitsForIt)
{
    Program program;
    program.window->show();
    program.putJob();
    // The window goes before any event has been processed since show(). Whatever is still queued
    // is then delivered without it, and must neither take the job nor log an error.
    program.window.reset();
    QApplication::processEvents();
    EXPECT_TRUE(program.sandbox.exists("blocek.txt"));
    EXPECT_THAT(program.log.entries.all(), IsEmpty());
}

}  // namespace
}  // namespace nolta::test
