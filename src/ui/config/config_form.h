#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "devices/fiscal/full_info.h"

namespace nolta {
namespace EKasa {
class Auth;
}
namespace qm3100::bll {
class NoltaModel;
}
}  // namespace nolta

namespace nolta::qm3100::ui {

/// What the configuration window needs of the main window, beside `UserInterface`. Each may be empty.
struct ConfigCallbacks {
    /// A save is about to reconnect the printer, so an earlier fault no longer stands. Main thread.
    std::function<void()> saveStarted{};

    /// The printer's information as read after a save. Called on the save worker.
    std::function<void(const be::FullInfo&)> infoCallback{};

    /// The operator has registered the window message under this application title. Main thread.
    std::function<void(const std::string& title)> titleChanged{};

    /// A new identity is in the CHDU and this window has closed: the program has to end. Main thread.
    std::function<void()> closeProgram{};
};

/// The configuration window. Open it with `exec`; each opening begins at the login. Main thread, unless a member
/// says otherwise.
class TformConfig : public QDialog {
public:
    explicit TformConfig(ConfigCallbacks callbacks = {}, QWidget* parent = nullptr);
    ~TformConfig() override;

    /// Any thread, while the window is not open. Without a model the settings can still be edited and saved.
    void setModel(bll::NoltaModel* model);

    /// From the click on the save button until its closing message has been answered.
    bool isSaving() const;

    /// Lets a running save finish, without its closing message, and drops one that has not begun. Call it before
    /// the model is destroyed.
    void joinWorker();

    /// Runs by itself after every language load.
    void translateCaptions();

    /// Any thread. Shows that identity or, for null, the one in the CHDU. Failures are shown, not raised.
    void loadAuth(const EKasa::Auth* auth = nullptr);

    void enableIdentityControls(bool enable);
};

}  // namespace nolta::qm3100::ui
