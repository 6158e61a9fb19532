#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// What a PX2100-family printer's documents look like, and how they are mailed.
class PrintFormatPage : public ConfigPage {
public:
    explicit PrintFormatPage(PageContext& context);

    void store(Configuration& config) const override { config.roundUse = true; }

    void allowEmail(bool allowed) { gbEmail_->setEnabled(allowed); }

private:
    void addSettingsCard(Card& card);
    void addHeaderFooterCard(Card& card);
    void addSequences(Section& section);
    void addTenders(Section& section);
    void addRounding(Section& section);

    void comboCustomSeqChange();

    Section* const gbEmail_;
    QComboBox* const comboCustomSeq_ = makeCombo("comboCustomSeq");
    QPlainTextEdit* insertionTarget_ = nullptr;  ///< The memo that was entered last.
};

}  // namespace nolta::qm3100::ui
