#pragma once

#include "ui/forms/cash_document.h"
#include "ui/forms/operator_form.h"

class QComboBox;
class QGroupBox;

namespace nolta::qm3100::ui {

/// Takes a deposit, a withdrawal, an invoice payment or its cancellation, and has it printed.
class TformOperations final : public OperatorForm {
public:
    TformOperations();

    /// Shows the form, empty, and returns when it has closed. One that is already open only comes to the front.
    void setOperation(CashOperation operation);

private:
    QGroupBox* makeIssueBox();
    QGroupBox* makePaymentBox();

    void FormShow() override;
    bool FormCloseQuery() override { return !isInFlight_; }
    void keyPressEvent(QKeyEvent* event) override;

    void editAmountChange();
    void editValueChange();
    void comboPlatidlaChange();
    void updateRemainder();
    void buttonPrintClick();

    /// Otherwise the operator is told what is wrong, or taken to the field that is missing.
    bool checkEntries();

    CashDocument document_;
    bool isInFlight_ = false;  ///< The document was taken, and it is not yet known whether it stands.
    QLabel* labelAmount_;
    QLineEdit* editAmount_;
    QLineEdit* editIssueNum_;
    QLineEdit* editPaymentType_;  ///< The customer.
    QGroupBox* gboxIssue_;
    QComboBox* comboPlatidla_;
    QLineEdit* editValue_;
    QLabel* labelAmountLeft_;
    QLabel* labelLeft_;
    QLineEdit* editDescription_;
    QComboBox* comboUser_;
    QPushButton* buttonPrint_;
};

}  // namespace nolta::qm3100::ui
