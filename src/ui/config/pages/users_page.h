#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// The passwords and rights of the three users. It edits a copy, which a save stores.
class UsersPage : public ConfigPage {
public:
    using RightsHandler = std::function<void(std::size_t index, const UserAccount& user)>;

    UsersPage(PageContext& context, RightsHandler rightsChanged);

    /// Drops what has not been saved.
    void load(const Configuration& config) override;
    void store(Configuration& config) const override { config.users = users_; }
    void entered() override;

    /// Takes a typed password over, and empties its field.
    void finishPassword();

private:
    using Right = bool UserAccount::*;

    ToggleSwitch* addRight(Section& section, const Caption& caption, const char* name, Right right);
    UserAccount& shownUser() { return users_.at(comboUserName_->currentIndex()); }

    void comboUserNameChange();
    void editUserPassExit();
    void swConnectionClick(ToggleSwitch& toggle, Right right);

    const RightsHandler rightsChanged_;
    decltype(Configuration::users) users_;
    std::vector<std::pair<ToggleSwitch*, Right>> switches_;
    QComboBox* const comboUserName_ = makeCombo("comboUserName");
    QLineEdit* const editUserPass_ = makePasswordEdit("editUserPass");
};

/// Fills the list with the users' names, and selects the first.
void listUsers(QComboBox& combo, const Configuration& config);

}  // namespace nolta::qm3100::ui
