/*
 * Binds the items of the tray menu to what they do. connectCommands looks each item up by name and
 * gives it a handler; reports and connecting pass through withPrinter, which waits until the model
 * is idle, while forms are opened without that wait. Two states hold commands back: the load
 * thread still running, and the settings form still saving. model_ may be null, so it is tested
 * before work is queued on it.
 */
#include "model/errors.h"
#include "model/nolta_model.h"
#include "model/start_up.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/main_window/diagnostic_texts.h"
#include "ui/main_window/forms.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/outside_programs.h"
#include "ui/main_window/tray_menu.h"
#include "ui/single_instance.h"

namespace nolta::qm3100::ui {
namespace {

using bll::NoltaModel;

// Both handlers keep a reference into extProg, not a copy. A path changed there takes effect
// without connecting again, but its elements must stay in place for as long as the menu is used.
// An item with an empty path is greyed whenever the submenu is about to open. There must be no
// more paths than names in kExternalPrograms, or at() throws.
void connectExternalPrograms(const TrayMenu& menu)
{
    const auto& paths = configurationLocator().extProg;
    for (std::size_t tag = 0; tag < paths.size(); ++tag) {
        QAction* item = menu.item(TrayMenu::kExternalPrograms.at(tag));
        const std::string& path = paths[tag];
        on(item, &QAction::triggered, [item, &path] { startExternalProgram(path, item->text()); });
        on(menu.item("menuItemExternPrg")->menu(), &QMenu::aboutToShow,
           [item, &path] { item->setEnabled(!path.empty()); });
    }
}

}  // namespace

void TformMain::connectCommands()
{
    const std::pair<const char*, Handler> commands[] = {
        {"Servisnapodpora1", offerServiceSupport},
        {"Info1", [this] { openModalForm(forms_->formInfo); }},
        {"PripojenidUR21001", [this] { PripojenidUR21001Click(); }},
        {"printerStatus", [this] { printerStatusClick(); }},
        {"SClient1", [] { showInformation(toUnicodeString(remoteClientText())); }},
        {"Poloha1", [this] { openModalForm(forms_->formLocation); }},
        {"Overeniedokladu1", openReceiptVerification},
        {"Odoslaniespravy1", [this] { Odoslaniespravy1Click(); }},
        {"CHDUInfo1", [this] { CHDUInfo1Click(); }},
        {"mitemPrintOff", [this] { mitemPrintOffClick(); }},
        {"DSummary", [this] { DSummaryClick(); }},
        {"MSummary", [this] { withPrinter(&NoltaModel::printMonthlyReport); }},
        {"XSummary", [this] { withPrinter(&NoltaModel::printIntermediateReport); }},
        {"Prehlady1", [this] { openModalForm(forms_->formPrehlad); }},
        {"Vklad1", [this] { Vklad1Click(CashOperation::Deposit); }},
        {"Vyber1", [this] { Vklad1Click(CashOperation::Withdrawal); }},
        {"uhradafaktury1", [this] { Vklad1Click(CashOperation::InvoicePayment); }},
        {"Stornofaktry1", [this] { Vklad1Click(CashOperation::InvoiceCancellation); }},
        {"Mincovka1", [this] { openModalForm(forms_->formMincovka); }},
        {"Kopiaposledndoklad1", [this] { Kopiaposledndoklad1Click(); }},
        {"Otvoreniezsuvky1", [this] { Otvoreniezsuvky1Click(); }},
        {"UkonciRK3100", [this] { ActionCloseExecute(); }},
        {"Konfiguracia1", [this] { Konfiguracia1Click(); }},
    };
    for (const auto& [name, command] : commands)
        on(menu_->item(name), &QAction::triggered, command);
    connectExternalPrograms(*menu_);
}

// True means that the operator has been told and the caller must stop.
bool TformMain::refusedWhileSaving()
{
    if (!forms_->formConfig.isSaving())
        return false;
    showInformation(translated("stillSaving", "Please wait until saving is finished"));
    return true;
}

/// Runs the command as soon as no bill has the printer. Its failure is handled as that of a bill.
void TformMain::withPrinter(std::function<void(NoltaModel&)> command)
{
    // The outer lambda owns the command, as it may run after this method has returned. Member
    // function pointers such as &NoltaModel::printDailyReport fit the parameter, with the model as
    // their object. Without a model the command is dropped silently.
    if (model_)
        model_->whenIdle([this, command = std::move(command)] { bll::runReported([&] { command(*model_); }); });
}

void TformMain::openModalForm(Form& form)
{
    if (!loadThread_.isRunning())
        form.showModal();
}

void TformMain::Konfiguracia1Click()
{
    if (loadThread_.isRunning())
        return;
    if (forms_->formConfig.isVisible())
        return bringToFront(forms_->formConfig);
    // exec returns when the form is closed. The steps after it work from the settings as they then
    // stand: idApp may have changed, so it is claimed again, and the labels are refreshed before
    // loading begins.
    forms_->formConfig.exec();
    instance_.claim(configurationLocator().messages.idApp);
    refreshConnectionLabels();
    beginLoad();  // The operator may have fixed what kept the model from starting.
}

void TformMain::Vklad1Click(CashOperation operation)
{
    if (model_)
        forms_->formOperations.setOperation(operation);
}

void TformMain::Odoslaniespravy1Click()
{
    if (!refusedWhileSaving())
        forms_->formEkasaBills.showToSend();
}

void TformMain::mitemPrintOffClick()
{
    if (!refusedWhileSaving())
        forms_->formEkasaBills.showToPrint();
}

void TformMain::DSummaryClick()
{
    // model_ is tested first, so that nobody is asked to confirm a closing that cannot be started.
    if (model_ && confirm("Vykonať dennú uzávierku?"))
        withPrinter(&NoltaModel::printDailyReport);
}

void TformMain::Kopiaposledndoklad1Click()
{
    if (!refusedWhileSaving())
        withPrinter(&NoltaModel::checkPrintedCopy);
}

void TformMain::Otvoreniezsuvky1Click()
{
    // A drawer that fails is no reason to stop taking bills, so the failure is only shown.
    if (!refusedWhileSaving() && model_)
        model_->whenIdle([this] { model_->openCashDrawer(); });
}

void TformMain::PripojenidUR21001Click()
{
    connectPrinter(true);
}

void TformMain::connectPrinterForPos()
{
    connectPrinter(false);
}

void TformMain::connectPrinter(bool byOperator)
{
    if (refusedWhileSaving())
        return;
    // An exception from the connection attempt leaves the lambda before showPrinterConnected, so
    // neither the tray image nor listening is changed here. Only a connection chosen from the menu
    // reaches askOperatorToReleaseNumbers.
    withPrinter([this, byOperator](NoltaModel& model) {
        bll::ensurePrinterConnected(model);
        if (byOperator)
            bll::askOperatorToReleaseNumbers(model);
        showPrinterConnected();
    });
}

// Needs a model. The inner runReported encloses only the two queries: if getPrinterInfo throws,
// openSummaryService is skipped, while setListening stands outside and comes last.
void TformMain::showPrinterConnected()
{
    setTrayImage(TrayImage::Ready);
    showNotice(translated("trayConnecting", "Printer Connection"), translated("printerConnected", "Printer Connected"));
    bll::runReported([this] {
        infoCallback(model_->getPrinterInfo(true, true));
        model_->openSummaryService();
    });
    model_->setListening(true);
}

}  // namespace nolta::qm3100::ui
