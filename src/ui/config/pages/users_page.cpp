#include "ui/config/pages/users_page.h"

#include "ekasa/client/crypto/digest.h"
#include "ui/common/text.h"

namespace nolta::qm3100::ui {

void listUsers(QComboBox& combo, const Configuration& config)
{
    combo.clear();
    for (const UserAccount& user : config.users)
        combo.addItem(toUnicodeString(user.name));
}

UsersPage::UsersPage(PageContext& context, RightsHandler rightsChanged)
    : ConfigPage(context, "cardUsers"), rightsChanged_(std::move(rightsChanged))
{
    Card& card = addCard();
    Section& account = card.addSection(Card::Left, "sectionAccount");
    account.addWide("labelName", comboUserName_);
    account.addWide("labelPass", editUserPass_);
    on(comboUserName_, &QComboBox::currentIndexChanged, [this] { comboUserNameChange(); });
    onExit(*editUserPass_, [this] { editUserPassExit(); });

    Section& rights = card.addSection(Card::Right, "GroupBox6");
    addRight(rights, "labelListener", "swFiles", &UserAccount::listener);
    addRight(rights, "labelConnection", "swConnection", &UserAccount::connection);
    addRight(rights, "labelUsers", "swUsers", &UserAccount::users);
    addRight(rights, "labelExpert", "swExpert", &UserAccount::expert);
    hideRow(addRight(rights, "labelEKasa", "swEKasa", &UserAccount::ekasa));
    hideRow(addRight(rights, "labelVats", "swDPH", &UserAccount::dph));
    hideRow(addRight(rights, "labelEmail", "swEmail", &UserAccount::email));
    hideRow(addRight(rights, "labelRound", "swUserRound", &UserAccount::round));
    hideRow(addRight(rights, "labelDUR2100", "swPx2100Right", &UserAccount::px2100));
}

ToggleSwitch* UsersPage::addRight(Section& section, const Caption& caption, const char* name, Right right)
{
    ToggleSwitch* toggle = section.addSwitch(caption, name);
    on(toggle, &QAbstractButton::clicked, [this, toggle, right] { swConnectionClick(*toggle, right); });
    switches_.emplace_back(toggle, right);
    return toggle;
}

void UsersPage::load(const Configuration& config)
{
    users_ = config.users;
    listUsers(*comboUserName_, config);
}

void UsersPage::entered()
{
    comboUserName_->setCurrentIndex(0);
    comboUserNameChange();
}

void UsersPage::finishPassword()
{
    editUserPassExit();
    editUserPass_->clear();
}

void UsersPage::comboUserNameChange()
{
    if (comboUserName_->currentIndex() < 0)
        return;
    editUserPass_->clear();
    for (const auto& [toggle, right] : switches_)
        toggle->setChecked(shownUser().*right);
}

void UsersPage::editUserPassExit()
{
    if (!editUserPass_->text().isEmpty())
        shownUser().pass = OpenSSL::sha256(ansiCString(editUserPass_->text()));
}

void UsersPage::swConnectionClick(ToggleSwitch& toggle, Right right)
{
    if (context_.isSaving)
        return toggle.setChecked(shownUser().*right);
    shownUser().*right = toggle.isChecked();
    rightsChanged_(comboUserName_->currentIndex(), shownUser());
}

}  // namespace nolta::qm3100::ui
