/*
 * Checks how identity documents are read, shown and written into the CHDU, and how the CHDU's own
 * identity is shown. The import tests start with an empty CHDU and an empty password, fill in two
 * files and a password, and press either the button that just shows the data or the one that
 * writes it. A write that succeeds stores the password, closes the window and tells the main
 * window to close; a refusal or a failure must do none of this.
 */
#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// Brings the import page to the point where one press is enough, and knows what must hold when an
// import did not go through.
class ConfigIdentity : public ConfigWindow {
protected:
    /// A new CHDU and no password in the settings, with the shop's documents ready for the import.
    void runWithEmptyChdu(const sim::IdentityOptions& identity = {})
    {
        run({.identity = identity, .identityInChdu = false, .settings = {{"EET", {{"password", ""}}}}});
        // Takes away whatever errors the start without an identity has put on the screen.
        screen.errors.take();
        sandbox.write("auth.xml", shop->identity().authenticationXml);
        sandbox.write("id.xml", shop->identity().identityXml);
        goTo("btnEKasa", "btnEkasaImport");
        enter("auth.xml", "id.xml", "heslo");
    }

    void enter(const std::string& authFile, const std::string& idFile, const QString& password)
    {
        // An empty name has to leave the field empty and not become a path in the sandbox, because
        // an empty field is refused with a reason of its own.
        fill("editAuthPath", authFile.empty() ? "" : QString::fromStdString(sandbox.path(authFile)));
        fill("editIdPath", QString::fromStdString(sandbox.path(idFile)));
        fill("editCertPass", password);
    }

    void expectNothingEnded()
    {
        // After a good import the word to the main window comes with a delay, so a check made at
        // once could pass too early.
        settle();
        EXPECT_TRUE(form.isVisible());
        EXPECT_THAT(toldMainWindow.take(), IsEmpty());
        EXPECT_EQ(stored().at("EET password"), "");
    }
};

TEST_F(ConfigIdentity, ImportedIntoAnEmptyChduItRegistersAReceipt)
{
    runWithEmptyChdu();
    form.loadAuth();
    EXPECT_EQ(memo("memoAuth"), "Auth failed to load");
    EXPECT_EQ(memo("memoHead"), "Auth failed to load");

    EXPECT_THAT(pressAndRead("btnLoadImport"), IsEmpty());
    EXPECT_THAT(memo("memoAuth"), StartsWith("Vstupné údaje sú platné\n"));
    // Loading merely shows the documents: the CHDU's record is still empty until the other button
    // is pressed.
    EXPECT_EQ(shop->printer().chdu().userRecord("UI"), "");

    EXPECT_THAT(pressAndRead("btnWriteImport"),
                ElementsAre("Certifikačné údaje zapísané do CHDU.\nAplikáciu RK3100 treba reštartovať."));
    // The message to close comes some time after the box, so it is waited for.
    ASSERT_TRUE(waitFor([this] { return !toldMainWindow.all().empty(); }));
    EXPECT_THAT(toldMainWindow.take(), ElementsAre("close"));
    EXPECT_FALSE(form.isVisible());

    // Plays the restart that the box asks for. The window has to let go of the model before it is
    // destroyed, and the configuration is read again so that the new model starts with the
    // password the import stored.
    form.setModel(nullptr);
    model.reset();
    sandbox.reloadConfig();
    startModel();
    sell();
    EXPECT_EQ(shop->server().registeredCount(), 1);
    EXPECT_THAT(takePaper(), AllOf(HasSubstr("Žltý kôň s.r.o."), HasSubstr("UID: ")));
}

TEST_F(ConfigIdentity, DocumentsThatCannotBeUsedAreRefusedWithTheReason)
{
    runWithEmptyChdu();
    sandbox.write("text.xml", "no XML");
    sandbox.write("other.xml", sim::makeTestIdentity({.cashRegisterCode = "88820201234560002"}).identityXml);
    struct Case {
        std::string authFile, idFile;
        const char* password;
        std::string reason;
    };
    // The files "a" and "b" do not exist: both missing gives the general reason, one missing gives
    // its own path. The two documents swapped or doubled are told apart by their structure, and
    // other.xml carries a register code ending in 2 where the shop's ends in 1. The last two rows
    // have good documents and fail on the password alone.
    const Case cases[] = {
        {"", "id.xml", "heslo", "Fill in path to auth and id data"},
        {"a", "b", "heslo", "File path is invalid"},
        {"a", "id.xml", "heslo", "Autentifikačný úbor: '" + sandbox.path("a") + "' neexistuje!"},
        {"auth.xml", "b", "heslo", "Identifikačný súbor: '" + sandbox.path("b") + "' neexistuje!"},
        {"auth.xml", "text.xml", "heslo", "Xml data sa nepodarilo načítať"},
        {"id.xml", "id.xml", "heslo", "Xml dokument nie je v správnom formáte"},
        {"auth.xml", "auth.xml", "heslo", "Bad xml structure"},
        {"auth.xml", "other.xml", "heslo", "ORP sa nezhodujú"},
        {"auth.xml", "id.xml", "", "Zadajte heslo k certifikátu"},
        {"auth.xml", "id.xml", "iné", "Heslo k certifikátu sa nezhoduje"},
    };
    for (const Case& c : cases) {
        enter(c.authFile, c.idFile, c.password);
        EXPECT_THAT(pressAndRead("btnWriteImport"), ElementsAre(c.reason));
    }
    // Each refusal comes before the first write command, so the CHDU is never left with half an
    // identity.
    EXPECT_EQ(shop->printer().count("W U"), 0);
    expectNothingEnded();
}

TEST_F(ConfigIdentity, AWriteThatFailsIsReportedAndEndsNothing)
{
    runWithEmptyChdu();
    // The refusal lasts, so repeating the command cannot get the certificate through.
    shop->printer().inject({.kind = sim::PrinterFault::Refuse, .at = "W UC", .times = sim::PrinterFault::kAlways});
    EXPECT_THAT(pressAndRead("btnWriteImport"), ElementsAre("Import prerušený"));
    expectNothingEnded();

    sandbox.config().printerType = PrinterType::None;
    // The model works from what it last read, so it has to be told that the printer is gone.
    model->reloadConfiguration();
    EXPECT_THAT(pressAndRead("btnWriteImport"), ElementsAre("Printer not initialized"));
    expectNothingEnded();
}

TEST_F(ConfigIdentity, AnExpiredCertificateIsShownAfterAWarning)
{
    runWithEmptyChdu({.vatPayer = false, .portable = true, .notAfter = 1'735'730'105});  // 11:15:05 UTC, 12:15:05 here
    // The warning does not stop the display: the data follow, without an ICDPH because this
    // identity is no VAT payer.
    EXPECT_THAT(pressAndRead("btnLoadImport"), ElementsAre("Certifikát je neplatný"));
    EXPECT_THAT(memo("memoAuth"),
                AllOf(HasSubstr("Koniec platnosti certifikátu:  Deň: 1 Mesiac: 1 Rok: 2025 Čas: 12:15:05\n"),
                      HasSubstr("Typ tlačiarne: Portable\nNázov firmy: "), Not(HasSubstr("ICDPH"))));
    EXPECT_TRUE(isOn("swPortable"));
    EXPECT_FALSE(isOn("swPayer"));
}

TEST_F(ConfigIdentity, TheChdusIdentityIsShownOnlyWithItsPassword)
{
    run();
    goTo("btnEKasa");
    press("btnRefreshAuth");
    EXPECT_THAT(memo("memoAuth"), HasSubstr("\n\nIdentifikačné data:\nICO: 36123456\nDIC: 2020123456\n"
                                            "ICDPH: SK2020123456\nOrganization unit:\nCRC: 88820201234560001\n"
                                            "Názov: Potraviny Ľubica\nTyp tlačiarne: Standard\nKrajina: "));
    EXPECT_THAT(memo("memoHead"), HasSubstr("Žltý kôň s.r.o."));
    EXPECT_TRUE(isOn("swPayer"));

    // The password is changed in the configuration itself and takes effect at the next press. The
    // reason then replaces the text in the memo, no box appears, and the header shown before is
    // cleared.
    for (const auto& [password, shown] : {std::pair("", "Zadajte heslo"), std::pair("wrong", "Heslo je neplatné")}) {
        sandbox.config().eet.password = password;
        EXPECT_THAT(pressAndRead("btnRefreshAuth"), IsEmpty());
        EXPECT_EQ(memo("memoAuth"), shown);
        EXPECT_EQ(memo("memoHead"), "");
    }
}

}  // namespace
}  // namespace nolta::test
