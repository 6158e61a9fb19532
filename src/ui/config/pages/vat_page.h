#pragma once

#include "ui/config/config_page.h"

namespace nolta::qm3100::ui {

/// The VAT rates in force. They are only shown: what is typed over them is checked and then replaced.
class VatPage : public ConfigPage {
public:
    explicit VatPage(PageContext& context);

    void load(const Configuration& config) override;

    /// Raises `InvalidNumber` for a rate that is none.
    void store(Configuration&) const override { checkRates(); }

    /// Any thread. Shows the rates of the model, which may have to ask the printer. A failure is only logged.
    void loadDphCard();

private:
    using NewRates = decltype(Configuration::newVatRates);

    void checkRates() const;
    void showRates(const VatRates& rates, const NewRates& newRates);
    void btnSaveDphClick();

    std::vector<QLineEdit*> edits_;  ///< In the order of `VatRates`, and then the new rates.
    QPushButton* const btnSaveDph_;
};

}  // namespace nolta::qm3100::ui
