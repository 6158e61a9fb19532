#pragma once

#include <functional>

#include "settings/configuration.h"
#include "ui/config/widgets/controls.h"

namespace nolta::qm3100::ui {

/// Asks for one of the configured users and that user's password.
class LoginPanel : public QWidget {
public:
    /// The handler gets the user's entry in the configuration record.
    explicit LoginPanel(std::function<void(const UserAccount&)> loggedIn);

    /// Starts over with the first user and no password.
    void reset();

private:
    QWidget* makeBox();
    QLayout* makePasswordRow();
    void keyPressEvent(QKeyEvent* event) override;
    void buttonLogInClick();

    const std::function<void(const UserAccount&)> loggedIn_;
    QComboBox* const comboLoginName_ = makeCombo("comboLoginName");
    QLineEdit* const editLoginPass_ = makePasswordEdit("editLoginPass");
    QLabel* const labelWrongPass_ = makeLabel("labelWrongPass");
};

}  // namespace nolta::qm3100::ui
