/*
 * Opens the information form in a simulated shop and checks the report it writes into its memo.
 * The fixture's reopened() closes the form, opens it and reads the memo, so the text reflects the
 * settings, certificate and clock as they stand at that moment; the tests change those first and
 * reopen afterwards. The PX3100 test polls the memo instead, because there the text arrives later.
 * The last test leaves the memo aside and follows the buttons that start outside tools.
 */
#include "ui/forms/info_form.h"

#include <QPlainTextEdit>

#include "ekasa/client/crypto/pkcs12.h"
#include "ui/forms/counter.h"

namespace nolta::qm3100::ui {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class InfoForm : public test::CounterWith<TformInfo> {
protected:
    std::string memo() { return test::find<QPlainTextEdit>(form, "memoInfo").toPlainText().toStdString(); }

    std::string reopened()
    {
        form.close();
        open();
        return memo();
    }
};

TEST_F(InfoForm, SaysSoWhenThereIsNoModel)
{
    EXPECT_THAT(reopened(), EndsWith("\n\nNOLTA TECHNOLOGY    RK3100    2.5.3 \nAplikácia nie je inicializovaná"));
}

TEST_F(InfoForm, DescribesTheChduAndTheSettings)
{
    start();
    sandbox.config().vatRates = {23, 19, 0, 5, 0, 0, 0};
    const std::string info = reopened();
    test::screenshot(form, "info");
    EXPECT_THAT(info,
                HasSubstr("\n\n[ Podporované CHDU ]\nCHDU3100   1.0.0\nVerzia pripojeného CHDU:  1.0.0\nCHDU SN:  "));
    EXPECT_THAT(info, HasSubstr("\nVerzia uProc:  2.0.0\n\n[ Certifikát ]\nPlatnosť certifikátu: "));
    EXPECT_THAT(info, HasSubstr("\n\n[ Nastavenia načítané z RK3100 ]\nDPH: 23,19,0,5,0,0,0 \n\n"
                                "[ Premenné aplikácie RK3100 ]\nKomunikácia Aplikácia <----> RK3100\n"
                                "Súbor <-----> Timer\n\n[ Komunikácia s tlačiarňou ]\nTCP/IP: 127.0.0.1, Port: "));
    EXPECT_THAT(info, EndsWith("Chybový súbor: " + sandbox.folder().string()));

    sandbox.config().listenerType = ListenerType::Tcp;
    sandbox.config().tcpListener.port = 12345;
    sandbox.config().printerType = PrinterType::Serial;
    sandbox.config().serial = {.comPort = "COM3", .baud = 9600, .handshake = Handshake::DtrDsr};
    EXPECT_THAT(reopened(), AllOf(HasSubstr("\nTCP Server: 127.0.0.1 : 12345\n"),
                                  HasSubstr("\nRS232: COM3, Baud: 9600, Handshake: DTR/DSR\n")));
}

TEST_F(InfoForm, WarnsAsTheCertificateRunsOut)
{
    start();
    // Leaves 31 days of validity: the step is the time to notAfter less 31 * 24h. Rounding down
    // cannot overshoot, so a full 31 days remain and the form does not say 30.
    clock.advance(std::chrono::floor<std::chrono::milliseconds>(
        std::chrono::system_clock::from_time_t(model->loadCertificate()->notAfter()) - clock.now() - 31 * 24h));
    EXPECT_THAT(reopened(), HasSubstr("[ Certifikát ]\nPlatnosť certifikátu: 31 dní\nOd:  Deň: "));
    // 31 days less 20.5 leave 10.5, shown as 10: a begun day is not counted.
    clock.advance(20 * 24h + 12h);
    EXPECT_THAT(reopened(),
                HasSubstr("!!! POZOR !!!\nPlatnosť certifikátu sa blíži ku koncu.\n\nPlatnosť certifikátu: 10 dní\n"));
    // Passes the end by half a day, 10.5 - 11, which changes the wording to an expired
    // certificate.
    clock.advance(11 * 24h);
    EXPECT_THAT(reopened(), HasSubstr("[ Certifikát ]\nPlatnosť certifikátu skončila:  Deň: "));
}

TEST_F(InfoForm, WaitsForTheBillAndAppendsTheLogOfAPx3100)
{
    start(sim::PrinterFamily::Px3100);
    ASSERT_TRUE(model->submitPrintJob("\033V\033k 5.00\r\n\033e"));
    open();
    ASSERT_TRUE(test::waitFor([&] { return !memo().empty(); }));
    // The single dots match the square brackets of the headings, which would need escaping in a
    // regular expression.
    EXPECT_THAT(memo(), ContainsRegex("Verzia Firmware: PX3100 ver. [0-9][.][0-9]+\n. Certifikát .\n. Premenné"));
    EXPECT_THAT(memo(), EndsWith("[ L O G    P X 3 1 0 0 ] -------------------------\n\nDocuments: 1\n"));
}

TEST_F(InfoForm, KeepsWhatWasWrittenBeforeAPrinterFailure)
{
    start();
    // Switched off after start(), so the model is up and the failure comes while the form collects
    // its text.
    shop->printer().switchOff();
    EXPECT_THAT(reopened(), HasSubstr("[ Podporované CHDU ]"));
    EXPECT_THAT(desktop.takeBoxes(), ElementsAre(Field(&test::ShownBox::icon, QMessageBox::Critical)));
}

TEST_F(InfoForm, OpensTheDesktopsToolOrSaysThatThereIsNone)
{
    // The script uses shell built-ins alone, because PATH will hold nothing but this folder and a
    // command such as touch would not be found.
    sandbox.write("bin/hardinfo", "#!/bin/sh\n: > \"$0.ran\"\n");
    permissions(sandbox.folder() / "bin/hardinfo", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (sandbox.folder() / "bin").c_str());
    open();
    press("buttonLoad");
    press("buttonHardware");
    qputenv("PATH", path);

    EXPECT_THAT(desktop.takeTexts(), ElementsAre("Program msconfig.exe nie je nainštalovaný"));
    EXPECT_TRUE(test::waitFor([&] { return sandbox.exists("bin/hardinfo.ran"); }));
}

}  // namespace
}  // namespace nolta::qm3100::ui
