/*
 * Carries the window from its first showing to the release of the model. Showing it starts a
 * worker that builds the model, the main thread adopts it, the worker runs the start-up, and
 * onLoadDone then sends the window to the tray. closing_ is the flag that the steps share: once it
 * is set, no new load begins and the window no longer minimises or comes forward on request. At
 * the end the workers are joined before the model is destroyed, because they use it without owning
 * it.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QSystemTrayIcon>

#include "foundation/constants.h"
#include "foundation/paths.h"
#include "model/nolta_model.h"
#include "model/start_up.h"
#include "platform/calendar.h"
#include "platform/process.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/main_window/forms.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/tray_menu.h"
#include "ui/main_window/welcome_panel.h"

namespace nolta::qm3100::ui {

/// Start-up hangs on the showing, since a window manager need never activate the window.
void TformMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    beginLoad();
}

/// While there is no model, every call tries anew.
void TformMain::beginLoad()
{
    // A double click on the tray icon also comes here, so a second load must not start beside a
    // running one or replace a model already adopted.
    if (model_ || loadThread_.isRunning() || closing_)
        return;
    // Both locators are filled before the worker starts, so that whatever the start-up runs finds
    // them in place.
    UiLocator::provide(this);
    ProgressNotifierLocator::provide(&forms_->formProgress);
    panelWelcome_->showStep(translated("mainConnecting", "Connecting devices"));
    showWelcome(true);
    setTrayImage(TrayImage::Ready);
    trayIcon_->show();
    heldBoxes_.emplace();
    loadThread_.start([this] { load(); }, [this] { onLoadDone(); });
}

// Runs on loadThread_. The model is built here, so that a slow construction does not freeze the
// window, but handed over on the main thread.
void TformMain::load()
{
    auto model = std::make_unique<bll::NoltaModel>(bll::ModelCallbacks{
        .infoCallback = [this](const be::FullInfo& info) { infoCallback(info); },
        .locationCallback = [this](const EKasa::Location& location) { forms_->formLocation.showLocation(location); },
        .commandCallback = [this](std::uint32_t wParam) { return appEventsMessage(wParam); },
    });
    // closing_ belongs to the main thread, so it is read in the same step as the adoption. If
    // closing came first, the model is still adopted, for releaseModel to destroy, but its
    // start-up is skipped.
    bool isWanted = false;
    platform::mainThread().synchronize([&] {
        adoptModel(std::move(model));
        isWanted = !closing_;
    });
    if (isWanted) {
        bll::startUp(*model_, {.showStep = [this](const std::string& caption) { updateLoadCaption(caption); },
                               .checkAuthData = [this] { forms_->formConfig.loadAuth(); },
                               .recordSettled = [this] { releaseHeldBoxes(); }});
    }
}

void TformMain::adoptModel(std::unique_ptr<bll::NoltaModel> model)
{
    model_ = std::move(model);
    forms_->setModel(model_.get());
}

void TformMain::updateLoadCaption(const std::string& caption)
{
    platform::mainThread().synchronize([&] { panelWelcome_->showStep(toUnicodeString(caption)); });
}

void TformMain::onLoadDone()
{
    releaseHeldBoxes();  // Those of a start that never came so far.
    if (closing_)
        return;
    showWelcome(false);
    refreshConnectionLabels();
    // The menu is built with this item disabled. It is enabled before the check of the model, so
    // that the program can be ended after a failed start too.
    menu_->item("UkonciRK3100")->setEnabled(true);
    if (!model_) {
        // The window stays: coming back would only repeat the failure, and the operator needs its menu to fix it.
        setTrayImage(TrayImage::Attention);
        return;
    }
    platform::releaseFreeMemory();
    // beginLoad set the image to Ready, so Attention at this point means that something during the
    // start reported trouble.
    model_->endStartUp(trayImage_ != TrayImage::Attention);
    appEventsMinimize();
}

void TformMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only a minimising by the window system counts; the setWindowState call in appEventsMinimize
    // must not lead back here. The call is queued so that the window is not hidden from within its
    // own event.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous() && isMinimized())
        QMetaObject::invokeMethod(this, guarded([this] { appEventsMinimize(); }), Qt::QueuedConnection);
}

void TformMain::appEventsMinimize()
{
    if (closing_)
        return;
    // Without a tray the window is only minimised, and isInTray_ stays false, which keeps
    // showWithoutTray from acting on it.
    isInTray_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (isInTray_)
        hide();
    else
        setWindowState(windowState() | Qt::WindowMinimized);
    showBalloon("RK3100 (ePX3100)", translated("appRunsInTray", "App runs in background"));
    FormHide();
}

void TformMain::trayIconDblClick()
{
    if (closing_)
        return;
    bringToFront(*this);
    // Tries again after a failed start; with a model in place it returns at once.
    beginLoad();
}

/// A window hidden in a tray that goes away would leave the operator neither icon nor window.
void TformMain::showWithoutTray()
{
    if (!isInTray_ || !isHidden() || closing_ || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    isInTray_ = false;
    showNormal();  // Without taking the keyboard from the POS.
    raise();
}

void TformMain::FormHide()
{
    menu_->item("UkonciRK3100")->setEnabled(disablings_ == 0);
    if (!fileExists(programFile("config.ini")))
        Konfiguracia1Click();
    // The configuration window can end the program through its closeProgram callback, so the flag
    // is read anew.
    if (!closing_)
        offerWebInfo();
}

/// At most every second day.
void TformMain::offerWebInfo()
{
    Configuration& config = configurationLocator();
    // The stored date is the last day without an offer: one made on day 10 stores 11, so day 11 is
    // skipped and day 12 is the next. The date moves on even if nothing could be shown, but is
    // saved here only if something was.
    if (platform::today() <= config.webInfoDate)
        return;
    config.webInfoDate = platform::today() + 1;
    if (forms_->webInfo.showIfAvailable(kWebInfoUrl))
        config.save();
}

void TformMain::ActionCloseExecute()
{
    if (!configurationLocator().printer.canCloseMessage ||
        confirm("Ukončiť aplikáciu tlačového manažéra?\r\n!!! bločky nebude možné ďalej tlačiť !!!"))
        beginClosing();
}

/// The window manager's close command only minimises, so that no stray Alt+F4 stops the till.
void TformMain::closeEvent(QCloseEvent* event)
{
    // A close from the program itself, or one before there is a model, really ends it.
    if (event->spontaneous() && model_) {
        event->ignore();
        runGuarded([this] { appEventsMinimize(); });
    } else {
        beginClosing();
    }
}

void TformMain::beginClosing()
{
    closing_ = true;
    if (model_)
        model_->beginClosing();
    // Only leaves the event loop; the model lives on until releaseModel.
    QApplication::exit();
}

void TformMain::releaseModel()
{
    closing_ = true;
    trayIcon_->hide();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    if (model_)
        model_->beginClosing();

    // The flags above are set first, so that the workers can finish early. No worker may outlive
    // this loop, since the model goes next.
    for (Worker* worker : {&loadThread_, &offlineSendThread_, &errorReceiptThread_})
        worker->join();
    // The forms give up their pointers, and the configuration form's worker is joined, while the
    // model still exists. The locators are cleared last, so that the model can still reach the
    // window during its destruction.
    forms_->setModel(nullptr);
    model_.reset();
    UiLocator::provide(nullptr);
    ProgressNotifierLocator::provide(nullptr);
}

}  // namespace nolta::qm3100::ui
