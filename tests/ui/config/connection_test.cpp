/*
 * Works the connection and mail pages through their controls and checks what reaches the stored
 * settings, the printer and the main window. A test sets the shop up either without a model, by
 * install() and logIn(), or with one running, by run(), which logs in itself. It then goes to a
 * page, changes controls, and saves or presses a test button. Comparing stored() or
 * sandbox.config() with the screen tells a value that was merely typed from one that was kept.
 */
#include <QComboBox>

#include "simulators/mail/mail_server.h"
#include "support/mail_settings.h"
#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using ConfigConnection = ConfigWindow;

constexpr char kTestPassed[] = "TEST PRESIEL BEZ CHYBY";

TEST_F(ConfigConnection, TheSwitchChoosesTheCardOnViewOrNoPrinter)
{
    install();
    logIn();
    const auto savedType = [this] {
        save();
        return stored().at("PRINTER type");
    };
    // Leaves the page and comes back, which makes the window pick the card on view afresh.
    const auto reenter = [this] {
        goTo("btnListener");
        goTo("btnConnection");
    };
    reenter();
    EXPECT_TRUE(find(form, "cardTest").isVisible());
    // The switch is on at the card of the type in use, so this press turns it off and leaves no
    // printer, stored as -1.
    press("swConnected");
    EXPECT_EQ(savedType(), "-1");

    reenter();
    EXPECT_TRUE(find(form, "cardSerial").isVisible());
    EXPECT_FALSE(isOn("swConnected"));
    // Switched on at the serial card, the choice is type 0. The TCP/IP card then shows the switch
    // off and the message card hides it, but looking at them does not alter the choice, so 0 is
    // saved.
    press("swConnected");
    press("btnTcpIp");
    EXPECT_FALSE(isOn("swConnected"));
    press("btnMessage");
    EXPECT_FALSE(find(form, "swConnected").isVisible());
    EXPECT_EQ(savedType(), "0");

    goTo("btnConnection", "btnMoxa");
    press("swConnected");
    EXPECT_EQ(savedType(), "3");
}

TEST_F(ConfigConnection, TheFlowSwitchesExcludeEachOtherAndDefaultRestoresTheSerialFields)
{
    install({.link = sim::PrinterLink::Serial});
    const StoredSettings before = stored();
    logIn();
    goTo("btnConnection");
    // Compares with the settings from before the first press, so a key that returns to its first
    // value drops out of the result.
    const auto savedChanges = [&] {
        save();
        return changes(before, stored());
    };
    press("swDtr");
    EXPECT_EQ(savedChanges(), (StoredSettings{{"PRINTER comFlowRts", "0"}, {"PRINTER comFlowDtr", "1"}}));
    // USB switches DTR off again, so comFlowDtr is back at its first value and no longer listed,
    // while RTS stays at 0.
    press("swUsb");
    EXPECT_EQ(savedChanges(), (StoredSettings{{"PRINTER comFlowRts", "0"}, {"PRINTER comUsb", "1"}}));

    set("comboBaud", "57600");
    set("editComRInter", "5");
    // Besides the switches, this has to undo the baud rate and the interval set just above, or the
    // result would not be empty.
    press("btnDefault");
    EXPECT_THAT(savedChanges(), IsEmpty());
}

TEST_F(ConfigConnection, RefillingThePortListKeepsThePortByItsName)
{
    install({.link = sim::PrinterLink::Serial});
    logIn();
    goTo("btnConnection");
    auto& ports = find<QComboBox>(form, "comboComPort");
    // Put in front, this entry moves the real port down by one, so a refill that kept the index
    // and not the name would end on the wrong port.
    ports.insertItem(0, "/dev/pulled-out");
    // Taking the focus is what refills the list, and the entry that is no real port disappears.
    ports.setFocus();
    EXPECT_EQ(ports.findText("/dev/pulled-out"), -1);
    EXPECT_EQ(ports.currentText().toStdString(), shop->printer().serialPort());
}

TEST_F(ConfigConnection, TheTcpTestTriesWhatIsOnScreenAndLeavesTheRunningPrinterAlone)
{
    run();
    sim::Px3100 other;
    goTo("btnConnection");
    fill("editTcpPort", QString::number(other.tcpPort()));
    EXPECT_THAT(pressAndRead("btnTestTcp"), ElementsAre(kTestPassed));
    // The port in the field stays the same, so the failure shows that the test really talks to the
    // second printer.
    other.switchOff();
    EXPECT_THAT(pressAndRead("btnTestTcp"), ElementsAre("Chyba v komunikacii s tlačiarňou"));

    EXPECT_EQ(sandbox.config().tcp.tcpPort, shop->printer().tcpPort());
    sell();
    EXPECT_THAT(takePaper(), HasSubstr("Chlieb"));
}

TEST_F(ConfigConnection, TheSerialTestWaitsForTheBillAndThenLendsItThePort)
{
    run({.link = sim::PrinterLink::Serial});
    goTo("btnConnection");
    set("comboBaud", "57600");
    {
        // While this lives the receipt stays unfinished, so the pressed test can only wait: its
        // button is disabled and no box appears. The end of the block releases the answer.
        const BillInProgress bill(*this);
        press("btnTestSerial");
        settle();
        EXPECT_FALSE(isEnabled("btnTestSerial"));
        EXPECT_THAT(desktop.takeTexts(), IsEmpty());
    }
    EXPECT_EQ(desktop.nextBox().text, kTestPassed);
    EXPECT_THAT(takePaper(), HasSubstr("UID"));
    // The first paper has been taken by now, so the second UID proves that the till got its port
    // back after the test.
    sell();
    EXPECT_THAT(takePaper(), HasSubstr("UID"));
}

TEST_F(ConfigConnection, RegisteringTheMessageRenamesTheProgramButStoresNothing)
{
    run();
    goTo("btnConnection", "btnMessage");
    fill("editAppId", "Kasa 2");
    fill("editMsgId", "");
    EXPECT_THAT(pressAndRead("btnRegisterMsg"), ElementsAre("Message registration failed"));
    // The name was already filled in, but a failed registration must not pass it on to the main
    // window.
    EXPECT_THAT(toldMainWindow.take(), IsEmpty());

    fill("editMsgId", QString::fromStdString(shop->messageName() + "-2"));
    const auto boxes = pressAndRead("btnRegisterMsg");
    EXPECT_THAT(boxes, ElementsAre("Message registered with number:" + std::to_string(model->messageId())));
    EXPECT_THAT(toldMainWindow.take(), ElementsAre("title Kasa 2"));
    EXPECT_EQ(sandbox.config().messages.idMessage, shop->messageName());
}

TEST_F(ConfigConnection, TheMailTestLogsInWithWhatIsOnScreenAndKeepsItOutOfTheRecord)
{
    const sim::MailServer server;
    install();
    trust(server.authorityPem());
    logIn();
    goTo("btnPx2100");
    const auto failed = ElementsAre("Connection to mail server FAILED.");
    EXPECT_THAT(pressAndRead("BitBtnTestEmail"), failed);

    set("editMailHost", "127.0.0.1");
    set("editMailPort", QString::number(server.port()));
    set("editMailTime", "60000");
    set("editMailUser", sim::MailServer::kUser);
    set("editMailPass", "wrong");
    set("swUseSSL", "1");
    set("swUseAuth", "1");
    // The password is the one wrong value here, so it alone separates this failure from the
    // success that follows.
    EXPECT_THAT(pressAndRead("BitBtnTestEmail"), failed);
    set("editMailPass", sim::MailServer::kPassword);
    EXPECT_THAT(pressAndRead("BitBtnTestEmail"), ElementsAre("Connection to mail server OK."));

    EXPECT_EQ(sandbox.config().email.host, "");
    EXPECT_EQ(sandbox.config().email.pass, "");
}

}  // namespace
}  // namespace nolta::test
