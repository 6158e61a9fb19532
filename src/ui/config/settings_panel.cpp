#include "ui/config/settings_panel.h"

namespace nolta::qm3100::ui {

SettingsPanel::SettingsPanel(Handler save) : btnSaveConfig_(asPrimary(makeButton("btnSaveConfig", std::move(save))))
{
    setObjectName("Panel_config");
    buttonColumn_->setSpacing(4);

    auto* panelLeft = named<QFrame>("panelLeft");
    auto* column = new QVBoxLayout(panelLeft);
    column->setContentsMargins(12, 12, 12, 16);
    column->addLayout(buttonColumn_);
    column->addStretch();
    column->addWidget(activityIndicator_, 0, Qt::AlignCenter);
    column->addWidget(btnSaveConfig_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(0);
    row->addWidget(panelLeft);
    row->addWidget(cpanelConfig_, 1);

    connect(&buttons_, &QButtonGroup::idToggled, this, [this](int index, bool pressed) {
        if (!pressed)
            return;
        cpanelConfig_->setCurrentIndex(index);
        runGuarded([this] { static_cast<ConfigPage*>(cpanelConfig_->currentWidget())->entered(); });
    });
}

QPushButton* SettingsPanel::addPage(ConfigPage* page, const Caption& button)
{
    QPushButton* opener = makeChoiceButton(button, buttons_, cpanelConfig_->addWidget(page));
    opener->setProperty("navigation", true);
    buttonColumn_->addWidget(opener);
    page->setButton(*opener);
    return opener;
}

void SettingsPanel::showFirstPage()
{
    buttons_.button(0)->setChecked(true);
}

void SettingsPanel::focusNavigation()
{
    for (QAbstractButton* button : buttons_.buttons()) {
        if (button->isEnabled() && !button->isHidden())
            return button->setFocus();
    }
}

void SettingsPanel::showSaving(bool saving)
{
    activityIndicator_->setAnimating(saving);
    setCaption(*btnSaveConfig_,
               saving ? Caption("detecting", "Detecting..") : Caption("btnSaveConfig", "Save configuration"));
    btnSaveConfig_->setEnabled(!saving);
}

}  // namespace nolta::qm3100::ui
