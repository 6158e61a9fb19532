#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devices/fiscal/full_info.h"
#include "devices/fiscal/printer_status.h"
#include "model/bill_intake.h"
#include "ui/common/form.h"
#include "ui/common/worker.h"
#include "ui/config/page_context.h"

class QStackedWidget;

namespace nolta {
namespace EKasa {
class Auth;
}
namespace Lang {
class Observer;
}
}  // namespace nolta

namespace nolta::qm3100::ui {

class ConnectionPage;
class EkasaPage;
class ExpertPage;
class IntakePage;
class LoginPanel;
class PrintFormatPage;
class SettingsPanel;
class UsersPage;
class VatPage;

/// What the configuration window needs of the main window, beside `UserInterface`. Each may be empty.
struct ConfigCallbacks {
    /// A save is about to reconnect the printer, so an earlier fault no longer stands. Main thread.
    std::function<void()> saveStarted{};

    /// The printer's information as read after a save. Called on the save worker.
    std::function<void(const be::FullInfo&)> infoCallback{};

    /// The printer's condition once the save has reopened it, before its information is read: any but `Ready` means
    /// that it cannot print. Called on the save worker.
    std::function<void(be::PrinterStatus)> printerChecked{};

    /// The operator has registered the window message under this application title. Main thread.
    std::function<void(const std::string& title)> titleChanged{};

    /// A new identity is in the CHDU and this window has closed: the program has to end. Main thread.
    std::function<void()> closeProgram{};
};

/// The configuration window. Each opening begins at the login. Without a model the settings can still be edited and
/// saved. Main thread, unless a member says otherwise.
class TformConfig : public Form {
public:
    explicit TformConfig(ConfigCallbacks callbacks = {});
    ~TformConfig() override;

    /// Null does `joinWorker` first.
    void setModel(bll::NoltaModel* model) override;

    /// Lets a running save finish, without its closing message, and drops one that has not begun.
    void joinWorker();

    /// From the click on the save button until its closing message has been answered.
    bool isSaving() const { return context_.isSaving; }

    /// Runs by itself after every language load.
    void translateCaptions();

    /// Any thread. Shows that identity or, for null, the one in the CHDU. Failures are shown, not raised.
    void loadAuth(const EKasa::Auth* auth = nullptr);

    void enableIdentityControls(bool enable);

private:
    // config_form.cpp
    void addPages();
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void logIn(const UserAccount& user);
    void applyRights(const UserAccount& user);
    void endProgram();

    // config_form_saving.cpp
    enum class SaveResult { Refused, NotWritten, Written };
    void btnSaveConfigClick();
    void storeAndApply();
    void threadFunction(bll::NoltaModel& model, SaveResult& result);
    void finishSave(SaveResult result);

    const ConfigCallbacks callbacks_;
    PageContext context_{*this};
    const UserAccount* currentUser_ = nullptr;  ///< In the configuration record.
    bool settingsLoaded_ = false;
    bool closeAfterSave_ = false;

    QStackedWidget* const panelMain_;
    LoginPanel* const panelLogin_;
    SettingsPanel* const settings_;
    IntakePage* const intake_;
    ConnectionPage* const connection_;
    EkasaPage* const ekasa_;
    VatPage* const vat_;
    PrintFormatPage* const printFormat_;
    UsersPage* const users_;
    ExpertPage* const expert_;

    const std::shared_ptr<Lang::Observer> languageObserver_;
    std::optional<bll::BillIntake::Hold> intakePause_;  ///< For the length of a save.
    Worker worker_;
};

}  // namespace nolta::qm3100::ui
