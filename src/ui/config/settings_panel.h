#pragma once

#include "ui/common/busy_indicator.h"
#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// The pages beside the column of their buttons, with the save button at its foot.
class SettingsPanel : public QWidget {
public:
    explicit SettingsPanel(Handler save);

    /// Takes the page over. Returns the button that opens it.
    QPushButton* addPage(ConfigPage* page, const Caption& button);

    /// A page to which no button leads.
    void addPage(ConfigPage* page) { cpanelConfig_->addWidget(page); }

    void showFirstPage();

    /// Gives the focus to the first button that the user may press.
    void focusNavigation();

    void showSaving(bool saving);

private:
    QButtonGroup buttons_;
    QVBoxLayout* const buttonColumn_ = new QVBoxLayout;
    QStackedWidget* const cpanelConfig_ = named<QStackedWidget>("cpanelConfig");
    BusyIndicator* const activityIndicator_ = named<BusyIndicator>("activityIndicator");
    QPushButton* const btnSaveConfig_;
};

}  // namespace nolta::qm3100::ui
