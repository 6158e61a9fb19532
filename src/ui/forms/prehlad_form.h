#pragma once

#include "ui/forms/operator_form.h"
#include "ui/forms/report_choice.h"

class QComboBox;
class QGroupBox;

namespace nolta::qm3100::ui {

class OptionalDateEdit;

/// Prints a summary report over days, a month or a range of documents, and the copy of a document by its number.
class TFormPrehlad final : public OperatorForm {
public:
    TFormPrehlad();

private:
    QGroupBox* makeReportBox();
    QGroupBox* makeCopyBox();
    ReportChoice choice() const;

    void FormShow() override;
    void cbFilterChange();
    void btnPrintClick();
    void btnPrintCopyClick();

    QComboBox* cbFilter_;
    OptionalDateEdit* calendarFrom_;
    OptionalDateEdit* calendarTo_;
    QLineEdit* editNumberFrom_;
    QLineEdit* editNumberTo_;
    QLineEdit* editCopyNum_;
};

}  // namespace nolta::qm3100::ui
