/*
 * Drives the configuration window as a user would: it logs in, moves between pages, sets controls
 * by name, saves and collects the messages shown. A test calls run(), which installs a shop,
 * starts the model and logs in, in that order. It can then take stored() before and after a save
 * and let changes() give the difference. The window's callbacks go into a record that the tests
 * can read.
 */
#include "ui/config/config_window.h"

#include <QSpinBox>

#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "settings/stored_secret.h"
#include "ui/config/widgets/controls.h"

namespace nolta::test {
namespace {

using qm3100::ui::TformConfig;

// The callbacks keep a reference to `calls`, so the record must outlive the form.
std::unique_ptr<TformConfig> makeForm(Record<std::string>& calls)
{
    return std::make_unique<TformConfig>(qm3100::ui::ConfigCallbacks{
        .saveStarted = [&calls] { calls.add("save started"); },
        .infoCallback = [&calls](const qm3100::be::FullInfo& info) { calls.add("last document " + info.billNumber); },
        .titleChanged = [&calls](const std::string& title) { calls.add("title " + title); },
        .closeProgram = [&calls] { calls.add("close"); }});
}

}  // namespace

// Keeps the new value of what was added or altered. From {a=1, b=2, c=3} to {a=1, b=5, d=4} it
// gives {b=5, c=(gone), d=4}.
StoredSettings changes(const StoredSettings& before, const StoredSettings& after)
{
    StoredSettings changed;
    for (const auto& [key, value] : before) {
        if (!after.contains(key))
            changed[key] = "(gone)";
    }
    for (const auto& [key, value] : after) {
        if (!before.contains(key) || before.at(key) != value)
            changed[key] = value;
    }
    return changed;
}

// `form` refers to the object that `window` owns. The assignment happens inside the initializer of
// `form`, so `window` and `toldMainWindow` must be declared before it.
ConfigWindow::ConfigWindow() : form(static_cast<TformConfig&>(*(window = makeForm(toldMainWindow)))) {}

void ConfigWindow::install(sim::ShopOptions options)
{
    for (const char* user : {"USER0", "USER1", "USER2"})
        options.settings[user].insert({"pass", kPasswordHash});
    options.settings["GENERAL"].insert({"lang", "EN"});
    options.settings["LISTENER"].insert({"interval", "5"});
    options.settings["EET"].insert({"responseTimeout", "60000"});
    buildShop(std::move(options));
    // Writes the settings to disk, so that stored() has a complete file to compare with before the
    // window saves for the first time.
    ASSERT_TRUE(sandbox.config().save());
}

void ConfigWindow::run(sim::ShopOptions options)
{
    install(std::move(options));
    startModel();
    logIn();
}

void ConfigWindow::logIn(const QString& user, std::string_view password)
{
    if (form.isVisible())
        form.close();
    open();
    find<QComboBox>(form, "comboLoginName").setCurrentText(user);
    typeInto("editLoginPass", password);
    press("buttonLogin");
}

void ConfigWindow::goTo(const QString& page, const QString& card)
{
    // Shown first, so that a page or card whose button is hidden can be reached as well.
    find(form, page).show();
    press(page);
    if (!card.isEmpty()) {
        find(form, card).show();
        press(card);
    }
}

// Finds out the kind of control by trying one cast after another. What is left is treated as a
// button that is on for "1" and off for anything else; it is clicked only if its state differs, so
// its handlers run as they would for a user. A combo box without the entry ends up with nothing
// selected.
void ConfigWindow::set(const QString& name, const QString& value)
{
    QWidget* control = &find(form, name);
    if (auto* edit = dynamic_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* memo = dynamic_cast<QPlainTextEdit*>(control))
        memo->setPlainText(value);
    else if (auto* combo = dynamic_cast<QComboBox*>(control))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto* picker = dynamic_cast<QDateEdit*>(control))
        picker->setDate(QDate::fromString(value, Qt::ISODate));
    else if (auto* spin = dynamic_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (isOn(name) != (value == "1"))
        dynamic_cast<QAbstractButton&>(*control).click();
}

void ConfigWindow::choose(const QString& name, const QString& entry)
{
    auto& combo = find<QComboBox>(form, name);
    ASSERT_GE(combo.findText(entry), 0) << entry.toStdString();
    combo.setCurrentText(entry);
    // Qt emits activated() only for a choice made by the user, not for one made in code, so
    // handlers tied to it need this signal.
    emit combo.activated(combo.currentIndex());
}

bool ConfigWindow::isOn(const QString& name) const
{
    return find<QAbstractButton>(form, name).isChecked();
}

std::string ConfigWindow::memo(const QString& name) const
{
    return find<QPlainTextEdit>(form, name).toPlainText().toStdString();
}

std::vector<std::string> ConfigWindow::save()
{
    press("btnSaveConfig");
    return awaitSave();
}

std::vector<std::string> ConfigWindow::awaitSave()
{
    EXPECT_TRUE(waitFor([this] { return !form.isSaving(); }));
    return desktop.takeTexts();
}

std::vector<std::string> ConfigWindow::pressAndRead(const QString& button)
{
    press(button);
    // Takes the button's being enabled again as the end of the work, so it suits buttons that are
    // disabled meanwhile.
    EXPECT_TRUE(waitFor([&] { return isEnabled(button); }));
    return desktop.takeTexts();
}

StoredSettings ConfigWindow::stored() const
{
    // Each key is the section and the name with a blank between them, such as "EMAIL pass"; the
    // header and footer files are added under names of their own.
    StoredSettings settings = {{"DUR2100 header", sandbox.read("header")}, {"DUR2100 footer", sandbox.read("footer")}};
    for (const auto& [section, values] : IniFile(sandbox.path("config.ini")).map) {
        for (const auto& [key, value] : values)
            settings[section + ' ' + key] = value;
    }
    // Decoded before the conversion to UTF-8, which is meant for the plain text. The subscript
    // also creates an entry for a secret that is not in the file, so both keys are present in
    // every result.
    for (const char* secret : {"EET password", "EMAIL pass"})
        settings[secret] = decodeStoredSecret(settings[secret], sandbox.config().secretKey);
    for (auto& [key, value] : settings)
        value = cp1250ToUtf8(value);
    return settings;
}

ConfigWindow::BillInProgress::BillInProgress(ConfigWindow& test)
{
    const auto arrived = std::make_shared<std::atomic<bool>>(false);
    // Holds each request at the server until the promise is fulfilled. The flag is shared because
    // the observer stays in place after this constructor returns, and the shared future lets
    // several requests wait for the one promise.
    test.shop->server().setObserver([arrived, released = release_.get_future().share()](const sim::EkasaRequest&) {
        *arrived = true;
        released.wait();
    });
    EXPECT_TRUE(test.model->submitPrintJob(kReceiptJob));
    // Returns only once the request has reached the server, so the bill is really under way when
    // the test goes on.
    EXPECT_TRUE(waitFor([&] { return arrived->load(); }));
}

}  // namespace nolta::test
