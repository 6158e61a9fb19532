/*
 * Checks how the window's controls map to the stored keys. Most tests fill the window from an
 * installed configuration, change controls, and compare the stored settings before and after a
 * save, so a key changed by mistake shows up as well as one that was missed. No model is started
 * here, so a save is judged by its files and the configuration in memory.
 */
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "support/source_tree.h"
#include "ui/config/config_window.h"

namespace nolta::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// Adds the two steps that the tests below share: a save measured by its effect on the files, and a
// file dialog answered from within.
class ConfigSettings : public ConfigWindow {
protected:
    /// What a save changes in the files.
    StoredSettings saveChanges()
    {
        // Taken anew on each call, so that saves made one after another report just their own
        // difference.
        const StoredSettings before = stored();
        // A prefix is enough, since without a running model the message goes on with a request to
        // close the window.
        EXPECT_THAT(save(), ElementsAre(StartsWith(kSaved)));
        return changes(before, stored());
    }

    /// Presses the button, and answers its file dialog with that file of the program's folder, or else cancels it.
    void browse(const QString& button, const std::string& file)
    {
        // The dialog keeps `press` from returning, so its answer is queued beforehand and runs
        // from the dialog's event loop. The captured references are still valid then, because this
        // function has not returned.
        QTimer::singleShot(0, &form, [&] {
            auto& dialog = find<QFileDialog>(form, "OpenDialog1");
            find<QLineEdit>(dialog, "fileNameEdit").setText(QString::fromStdString(sandbox.folder() / file));
            // `QFileDialog` makes `accept` protected, while `QDialog` has it public, hence the
            // call through the base class.
            file.empty() ? dialog.reject() : static_cast<QDialog&>(dialog).accept();
        });
        press(button);
    }
};

/// Each flag the other way round, each other number one more, and each text longer.
sim::IniSettings unlikeTheDefaults(const Sandbox& sandbox)
{
    // Writes the defaults out first, so that the map read next holds the keys a save produces.
    sandbox.config().save();
    sim::IniSettings settings = IniFile(sandbox.path("config.ini")).map;
    for (auto& [section, values] : settings) {
        for (auto& [key, value] : values) {
            // An empty value counts as text, and so does one with a character that is no digit.
            const bool isNumber = !value.empty() && isDigits(value);
            // "1" becomes "0", "0" becomes "1" and "40" becomes "41", while the text of `sumStr`
            // becomes " ž sumStr". The leading space and the accented letter would expose trimming
            // or a wrong encoding, and the key's name would expose two texts that were swapped.
            value = !isNumber ? " ž " + key : value == "1" ? "0" : std::to_string(std::stoi(value) + 1);
        }
    }
    return settings;
}

TEST_F(ConfigSettings, EveryKeySurvivesASaveEvenIfItsControlCannotShowIt)
{
    sim::IniSettings settings = unlikeTheDefaults(sandbox);
    settings.erase("USER0");
    // If a control replaced such a value while being filled, the save would write the replacement
    // back and the difference would no longer be empty.
    const sim::IniSettings awkward = {
        {"GENERAL",
         {{"lang", "SK"}, {"roundDate", "0"}, {"roundTendreIdx", "9"}, {"appPriority", "7"}, {"pricePrecision", "5"}}},
        {"DUR2100", {{"tender2", "Stravné lístky všetkých vydavateľov:"}, {"outWidth", "1024"}}},
        {"PRINTER", {{"type", "2"}, {"baud", "9600"}, {"drawerType", "9"}, {"comReadConst", "-1"}, {"comUsb", "1"}}},
        {"LISTENER", {{"type", "2"}}},
        {"LISTENER:TCP_PEERS", {{"Address0", "10.0.0.1"}, {"Allowed0", "0"}, {"Address1", "::1"}, {"Allowed1", "1"}}},
        {"EMAIL", {{"sslType", "4"}, {"authType", "7"}}},
    };
    // Laid over key by key, so the other keys of these sections keep their generated values.
    for (const auto& [section, values] : awkward) {
        for (const auto& [key, value] : values)
            settings[section][key] = value;
    }
    // Mixes three kinds of line end with control characters and bytes above ASCII. A memo that
    // evened out the line ends or dropped a character would alter the file when saved.
    sandbox.write("header", "CR LF\r\nLF\nCR\rno-break\xA0space\t\x1B!\x08 \x81\r\n\r\n");
    install({.settings = settings});
    const std::string header = sandbox.read("header");

    logIn();
    // A control that alters its value only when its page is shown would otherwise go unnoticed.
    for (const char* page : {"btnConnection", "btnEKasa", "btnDphEmail", "btnPx2100", "btnUser", "btnExpert"})
        goTo(page);
    EXPECT_THAT(saveChanges(), IsEmpty());
    EXPECT_EQ(sandbox.read("header"), header);
}

TEST_F(ConfigSettings, EachFieldChangesItsOwnKeyAndNoOther)
{
    // Members are initialized in order, so `stored` can default to `entered`; a row names it only
    // where the file holds another form of what was typed.
    struct Case {
        const char* control;
        const char* key;
        const char* entered = "777";
        const char* stored = entered;
    };
    // Dates are stored as days counted from 1899-12-30: 2025-01-02 gives 45659, and 2026-01-01,
    // 364 days later, gives 46023. The tender entry "8" is stored as "7", and a memo's line feed
    // as CR LF. The response time is not 777 because that field raises anything below 2000.
    const Case cases[] = {
        {"editPTlac", "LISTENER interval"},
        {"editTimeInfo", "PRINTER infoTimeout"},
        {"editDelay", "GENERAL appDelay"},
        {"editInfoPath", "PATHS infoPath", "/srv/pokladňa"},
        {"editOutputPath", "PATHS outPath"},
        {"editBillPath", "PATHS inputPath"},
        {"editExtension", "PATHS extension"},
        {"editRepeatTime", "GENERAL fileDelay"},
        {"editTcpServerPort", "LISTENER tcpPort"},
        {"editTcpMaxTimeout", "LISTENER tcpDisconnectTime"},
        {"editTcpServerRead", "LISTENER tcpReadTimeout"},
        {"comboBaud", "PRINTER baud", "230400"},
        {"editComWConst", "PRINTER comWriteConst"},
        {"editComWMult", "PRINTER comWriteMult"},
        {"editComRConst", "PRINTER comReadConst"},
        {"editComRMult", "PRINTER comReadMult"},
        {"editComRInter", "PRINTER comReadInter"},
        {"editMsgId", "MESSAGES idMessage"},
        {"editAppId", "MESSAGES idApp"},
        {"editEsci", "GENERAL infoEsci"},
        {"editTcpIp", "PRINTER tcpHost"},
        {"editTcpPort", "PRINTER tcpPort"},
        {"editTcpConTime", "PRINTER tcpConTime"},
        {"editTcpReadTime", "PRINTER tcpReadTime"},
        {"editHttpResTime", "EET responseTimeout", "7777"},
        {"editCertPass", "EET password", "žltý kôň"},
        {"dphDatePicker", "GENERAL dph_2025", "2026-01-01", "46023"},
        {"editOutWidth", "DUR2100 outWidth"},
        {"editSumaStr", "DUR2100 sumStr"},
        {"editSumOutWidth", "DUR2100 sumOutWidth"},
        {"editMailHost", "EMAIL host"},
        {"editMailPort", "EMAIL port"},
        {"editMailUser", "EMAIL user"},
        {"editMailPass", "EMAIL pass"},
        {"editMailTime", "EMAIL timeout"},
        {"editMailFrom", "EMAIL fromAddress"},
        {"ComboBoxSslType", "EMAIL sslType", "TLSv1_2", "2"},
        {"ComboBoxAuthType", "EMAIL authType", "AUTH PLAIN", "7"},
        {"memoCustomHeader", "DUR2100 header", "Vitajte\nu nás", "Vitajte\r\nu nás"},
        {"memoCustomFooter", "DUR2100 footer"},
        {"editInitSeq", "PRINTER:SEQ init"},
        {"editNormalFont", "PRINTER:SEQ normalFont"},
        {"editHighFont", "PRINTER:SEQ highFont"},
        {"editBoldFont", "PRINTER:SEQ boldFont"},
        {"editOpenDrw", "PRINTER:SEQ drawer"},
        {"editCut", "PRINTER:SEQ cut"},
        {"editPlat1", "DUR2100 tender0"},
        {"editPlat10", "DUR2100 tender9"},
        {"roundTendre", "GENERAL roundTendreIdx", "8", "7"},
        {"roundDatePicker", "GENERAL roundDate", "2025-01-02", "45659"},
        {"comboLang", "GENERAL lang", "SK"},
        {"comboDrawer", "PRINTER drawerType", "STAR 4-5", "3"},
        {"priorityHigh", "GENERAL appPriority", "1", "2"},
        {"CB_PdmJc", "GENERAL pricePrecision", "1"},
        {"CB_PdmCount", "GENERAL quantityPrecision", "0"},
    };
    install();
    logIn();
    // The cases share one window and are not undone. Each is compared with the files as the
    // previous one left them, so a value must differ from what its key holds at that moment.
    for (const Case& c : cases) {
        set(c.control, c.entered);
        EXPECT_EQ(saveChanges(), (StoredSettings{{c.key, c.stored}})) << c.control;
    }
}

TEST_F(ConfigSettings, EachSwitchShowsAndChangesItsOwnKeyAndNoOther)
{
    const std::pair<const char*, const char*> cases[] = {
        {"swRelease", "GENERAL billRelease"},
        {"swDel", "GENERAL billDelete"},
        {"swCopy", "GENERAL billCopy"},
        {"swRemoveInfo", "GENERAL deleteInfo"},
        {"swGetInfo", "GENERAL getInfo"},
        {"swGetInfoJson", "GENERAL getInfoJson"},
        {"swFilterTcp", "LISTENER tcpFiltering"},
        {"swTcpWelcomeMsg", "LISTENER tcpWelcomeMsg"},
        {"swUseTcp", "LISTENER type"},
        {"swRts", "PRINTER comFlowRts"},
        {"swUsb", "PRINTER comUsb"},
        {"swOfflineMsgs", "EET offlineMessage"},
        {"swException", "EET exception"},
        {"swEkasaTest", "EET test"},
        {"swUseExtern", "EMAIL externClient"},
        {"swUseSSL", "EMAIL SSL"},
        {"swUseAuth", "EMAIL auth"},
        {"swEpson", "PRINTER epson"},
        {"swQrGraphic", "PRINTER qrGraphic"},
        {"swStoreXml", "GENERAL storeXml"},
        {"swRoundBoth", "GENERAL roundBoth"},
        {"swCalcCash", "GENERAL calcCash"},
        {"swAccessControl", "GENERAL accessControl"},
        {"swDeleteControl", "GENERAL deleteControl"},
        {"swBillCopy", "GENERAL billPrinterCopy"},
        {"swDebug", "GENERAL debug"},
        {"swShowMsg", "GENERAL showErrors"},
        {"swCalcSum", "GENERAL calcSum"},
        {"swDeas", "LISTENER deas"},
        {"swReleaseSocket", "PRINTER releaseSocket"},
        {"swDefFormat", "GENERAL fixedFormatting"},
        {"swCanClose", "PRINTER canCloseMessage"},
        {"swDelEscI", "GENERAL delESCI"},
        {"swSkuba", "GENERAL useSkuba"},
        {"swCurrencies", "GENERAL current"},
        {"swPrintZeroLines", "GENERAL printZeroLines"},
        {"swSendDC1", "GENERAL sendDC1"},
    };
    install();
    logIn();
    for (const auto& [control, key] : cases) {
        // Read from the control, which also tests what it shows: a switch displaying the wrong
        // state would be set to the value already stored, and the difference would come out empty.
        const char* opposite = isOn(control) ? "0" : "1";
        set(control, opposite);
        EXPECT_EQ(saveChanges(), (StoredSettings{{key, opposite}})) << control;
    }
}

TEST_F(ConfigSettings, TheInstallersPageNamesEveryKey)
{
    install();
    // A page that cannot be read ends the test here through `value()`.
    const std::string page = platform::readFile(platform::pathText(sourceFile("docs/install.md"))).value();
    for (const auto& [sectionAndKey, value] : stored()) {
        // The names are a section, a space and a key, so "PRINTER:SEQ init" leaves "init".
        const std::string key = sectionAndKey.substr(sectionAndKey.find(' ') + 1);
        // The backticks keep `auth` from being found merely inside `authType`. The numbered tender
        // keys are exempt.
        EXPECT_TRUE(contains(page, '`' + key + '`') || key.starts_with("tender")) << sectionAndKey;
    }
}

TEST_F(ConfigSettings, ASaveKeepsWhatThePosHasChangedSinceThePagesWereFilled)
{
    install();
    logIn();
    // Changed behind the window's back: its controls were filled at the login and still show the
    // earlier values. A save that wrote back untouched controls would undo this.
    sandbox.config().tender[1] = "Karta:";
    sandbox.config().vatRates[0] = 25;
    set("editDph1", "99");
    // The rate typed into the window is not stored; the 25 set in the configuration stands.
    EXPECT_EQ(saveChanges(), (StoredSettings{{"DUR2100 tender1", "Karta:"}, {"CONFIG DPH1", "25"}}));
}

TEST_F(ConfigSettings, ThePrefixFollowsTheAsteriskInTheJobFilesName)
{
    // The prefix is the part of the file's name before its last asterisk, so "a*b*.txt" gives
    // "a*b". An asterisk in the folder does not count, and the last case also shows that an
    // earlier prefix is cleared.
    const std::pair<const char*, const char*> cases[] = {
        {"/pos/blocek*.txt", "blocek"}, {"/pos/a*b*.txt", "a*b"}, {"/po*s/blocek.txt", ""}};
    install();
    logIn();
    for (const auto& [path, prefix] : cases) {
        set("editBillPath", path);
        save();
        EXPECT_EQ(stored().at("LISTENER prefix"), prefix) << path;
    }
}

TEST_F(ConfigSettings, ANumberThatDoesNotFitRefusesTheWholeSaveAndIsBroughtOnView)
{
    install();
    logIn();
    const StoredSettings before = stored();
    set("editExtension", "bad");
    set("editTcpReadTime", "4294967296");

    EXPECT_THAT(save(), ElementsAre("'4294967296' is not a valid integer value"));
    // The field's page had not been opened by the test, so the window has to go there by itself.
    EXPECT_TRUE(find(form, "editTcpReadTime").isVisible());
    EXPECT_EQ(focused(), "editTcpReadTime");
    // Memory and files are checked separately, since a refusal has to leave both alone.
    EXPECT_EQ(sandbox.config().paths.extension, "err");
    EXPECT_EQ(stored(), before);

    set("editTcpReadTime", "9");
    // The extension typed before the refusal is still in its field and is saved along with the
    // corrected number.
    EXPECT_EQ(saveChanges(), (StoredSettings{{"PATHS extension", "bad"}, {"PRINTER tcpReadTime", "9"}}));
}

TEST_F(ConfigSettings, ANumberFieldIsCorrectedWhenItIsLeft)
{
    struct Case {
        const char *page, *card, *field, *typed, *left;
    };
    // An emptied field gets its default, yet a typed 0 stays 0 in `editOutWidth`. Characters that
    // are no digits are dropped, so "9x5 0" leaves 950, and `editSumOutWidth` takes three digits.
    // The response time is held between 2000 and 60000, so 1999 and 9999999999 end at those
    // limits.
    const Case cases[] = {
        {"btnConnection", "btnTcpIp", "editTcpPort", "", "20543"},
        {"btnConnection", "btnTcpIp", "editTcpPort", "9x5 0", "950"},
        {"btnDphEmail", "", "editDph3", "", "0"},
        {"btnPx2100", "", "editOutWidth", "", "40"},
        {"btnPx2100", "", "editOutWidth", "0", "0"},
        {"btnPx2100", "", "editSumOutWidth", "1234", "123"},
        {"btnEKasa", "", "editHttpResTime", "", "2000"},
        {"btnEKasa", "", "editHttpResTime", "1999", "2000"},
        {"btnEKasa", "", "editHttpResTime", "30000", "30000"},
        {"btnEKasa", "", "editHttpResTime", "9999999999", "60000"},
    };
    install();
    logIn();
    for (const Case& c : cases) {
        goTo(c.page, c.card);
        // Cases with nothing to type send only Enter, which would leave the old text standing.
        fill(c.field, "");
        typeInto(c.field, std::string(c.typed) + '\n');
        EXPECT_EQ(text(c.field), c.left) << c.field << ' ' << c.typed;
    }
}

TEST_F(ConfigSettings, PeersAreAddedOnceAndStoredWithTheirCheckMarks)
{
    install({.settings = {{"LISTENER:TCP_PEERS", {{"Address0", "10.0.0.9"}, {"Allowed0", "0"}}}}});
    logIn();
    goTo("btnListener", "btnTcpServer");
    auto& list = find<QTreeWidget>(form, "listViewTcpServer");
    EXPECT_EQ(list.topLevelItem(0)->text(0), "Nie");

    // With empty fields nothing is added, and with no row selected nothing is deleted.
    press("btnAddIp");
    press("btnDeleteIp");
    EXPECT_EQ(list.topLevelItemCount(), 1);

    fill("editTcpIpv4", "10.0.0.2");
    fill("editTcpIpv6", "::1");
    press("btnAddIp");
    EXPECT_EQ(text("editTcpIpv4") + text("editTcpIpv6"), "");

    fill("editTcpIpv4", "1.2.3.4");
    typeInto("editTcpIpv6", "fd00::1\n");  // As long as the other, and left last.
    press("btnAddIp");
    // A new peer starts out allowed, and the text of its row follows the check mark.
    EXPECT_EQ(list.topLevelItem(2)->text(0), "Áno");
    list.topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(2)->text(0), "Nie");

    fill("editTcpIpv4", "10.0.0.9");
    press("btnAddIp");  // Only selects its row.
    press("btnDeleteIp");
    EXPECT_EQ(saveChanges(), (StoredSettings{{"LISTENER:TCP_PEERS Address0", "10.0.0.2"},
                                             {"LISTENER:TCP_PEERS Allowed0", "1"},
                                             {"LISTENER:TCP_PEERS Address1", "fd00::1"},
                                             {"LISTENER:TCP_PEERS Allowed1", "0"}}));
}

TEST_F(ConfigSettings, ThePickersGiveTheFileOrItsFolderAndNothingWhenCancelled)
{
    install();
    logIn();
    // Also creates the folder that the dialogs go to. The `job.txt` chosen next does not exist,
    // and the picker for the input path accepts it all the same.
    sandbox.write("pos/old.txt", "");
    browse("btnInputDial", "pos/job.txt");
    browse("btnInfoDial", "pos/old.txt");
    browse("btnOutputDial", "");
    EXPECT_EQ(saveChanges(), (StoredSettings{{"PATHS inputPath", sandbox.path("pos/job.txt")},
                                             {"PATHS infoPath", sandbox.path("pos")}}));
}

TEST_F(ConfigSettings, ASequenceBecomesTheLastLineOfTheMemoEnteredLast)
{
    sandbox.write("header", "Vitajte");
    install();
    logIn();
    goTo("btnPx2100", "btnHeaderFooter");
    set("editBoldFont", "0x1B,0x45");
    // The sequence comes from what the field holds now, although it has not been saved yet.
    choose("comboCustomSeq", "BOLD");
    set("memoCustomFooter", "");
    // Moves the target of the next sequence from the header to the footer.
    find(form, "memoCustomFooter").setFocus();
    choose("comboCustomSeq", "OPEN DRW. STAR 4-5");

    save();
    EXPECT_EQ(sandbox.read("header"), "Vitajte\r\n0x1B,0x45");
    // In an empty memo the sequence is the whole text, with no line break before it.
    EXPECT_EQ(sandbox.read("footer"), "0x1A");
}

}  // namespace
}  // namespace nolta::test
