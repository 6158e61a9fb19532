#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// The program's language and look, the cash drawer, test mode, and the switches that are seldom needed.
class ExpertPage : public ConfigPage {
public:
    explicit ExpertPage(PageContext& context);

    void load(const Configuration& config) override;
    void store(Configuration& config) const override;
    void translateCaptions() override;
    void entered() override;

    /// Undoes a language that was chosen but not saved.
    void restoreLanguage();

private:
    void addProgram(Section& section);
    void addPrinter(Section& section);
    void addJobs(Section& section);
    void addFormatting(Section& section);

    void refreshTestMode();
    void showTestMode(bool on);
    void toggleTestMode(bll::NoltaModel& model);
    void btnTestDrawerClick();
    void comboStyleChange();

    QComboBox* const comboLang_ = makeCombo("comboLang");
    QComboBox* const comboStyle_ = makeCombo("comboStyle");
    QComboBox* const comboDrawer_ = makeCombo("comboDrawer", {"EPSON 4-2", "EPSON 4-5", "STAR 4-2", "STAR 4-5", ""});
    ToggleSwitch* const swTest_ = new ToggleSwitch("swTest");
    QPushButton* btnTestDrawer_ = nullptr;
    QPushButton* btnSetTest_ = nullptr;
};

}  // namespace nolta::qm3100::ui
