#pragma once

#include <QWidget>

#include "ekasa/model/chdu_document_filter.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace nolta::qm3100::ui {

/// The controls that narrow a list of documents by date, time of day and number. No upper bound lies below its lower.
class FilterPanel final : public QWidget {
public:
    /// `btnSend` stands under the controls.
    explicit FilterPanel(QPushButton* btnSend);

    /// Every day until today, the whole day, any number.
    void resetFilter();

    EKasa::ChduDocumentFilter readFilter() const;

private:
    void dateFromChange();
    void timeToChange();
    void editNumFromChange();

    QDateEdit* dateFrom_;
    QDateEdit* dateTo_;
    QTimeEdit* timeFrom_;
    QTimeEdit* timeTo_;
    QLineEdit* editNumFrom_;
    QLineEdit* editNumTo_;
};

}  // namespace nolta::qm3100::ui
