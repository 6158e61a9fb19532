#include "model/errors.h"
#include "model/nolta_model.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/config/config_form.h"
#include "ui/config/pages/users_page.h"
#include "ui/config/pages/vat_page.h"
#include "ui/config/settings_panel.h"

// A save in three steps. The main thread stores the controls into the record once no bill is reading it; the worker
// has the model write and apply the record; and the main thread tells the operator how it went.

namespace nolta::qm3100::ui {

void TformConfig::btnSaveConfigClick()
{
    if (isSaving())
        return;
    context_.isSaving = true;
    settings_->showSaving(true);
    users_->finishPassword();
    if (model())
        intakePause_.emplace(model()->pauseIntake());
    context_.whenIdle([this] { storeAndApply(); });
}

void TformConfig::storeAndApply()
{
    if (!isSaving())
        return;  // Dropped by `joinWorker` while it was waiting.
    // A change that no save keeps would be gone after the next start, so none is made, as the POS's road refuses it.
    if (const std::string refusal = configurationLocator().changeRefusal(); !refusal.empty()) {
        showWarning(toUnicodeString(refusal));
        return finishSave(SaveResult::Refused);
    }
    if (!context_.attempt([this] { context_.storeSettings(); }))
        return finishSave(SaveResult::Refused);
    if (!model())
        return finishSave(configurationLocator().save() ? SaveResult::Written : SaveResult::NotWritten);

    if (callbacks_.saveStarted)
        callbacks_.saveStarted();
    const auto result = std::make_shared<SaveResult>(SaveResult::NotWritten);
    worker_.start([this, &model = *model(), result] { threadFunction(model, *result); },
                  [this, result] { finishSave(*result); });
}

void TformConfig::threadFunction(bll::NoltaModel& model, SaveResult& result)
{
    be::FullInfo info = be::defaultFullInfo();
    bll::runReported([&] {
        if (model.reloadConfiguration())
            result = SaveResult::Written;
        if (callbacks_.printerChecked)
            callbacks_.printerChecked(model.printerStatus());
        vat_->loadDphCard();
        loadAuth();
        info = model.getPrinterInfo(false, true);
        model.setListening(info.hasData());
    });
    if (callbacks_.infoCallback)
        callbacks_.infoCallback(info);
}

void TformConfig::finishSave(SaveResult result)
{
    intakePause_.reset();
    settings_->showSaving(false);
    if (result != SaveResult::Refused && currentUser_)
        applyRights(*currentUser_);

    if (result == SaveResult::Written) {
        const QString advice = model() ? "" : "\n" + translated("closeToApply", "Close this window to apply it");
        showInformation(translated("configSaved", "Configuration saved") + advice);
    } else if (result == SaveResult::NotWritten) {
        showNotSaved(model() != nullptr);  // The model has put the change in force all the same.
    }

    context_.isSaving = false;
    if (std::exchange(closeAfterSave_, false))
        close();
}

void TformConfig::joinWorker()
{
    worker_.join();
    intakePause_.reset();
    settings_->showSaving(false);
    context_.isSaving = false;
    if (std::exchange(closeAfterSave_, false))
        close();
}

}  // namespace nolta::qm3100::ui
