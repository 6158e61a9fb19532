#pragma once

#include "devices/link/printer_model.h"
#include "ekasa/model/chdu_document_filter.h"
#include "ui/common/worker.h"
#include "ui/forms/operator_form.h"

class QTreeWidget;

namespace nolta::qm3100::ui {

class FilterPanel;

/// Lists the documents that wait in the CHDU for the eKasa server, and prints or sends them.
class TformEkasaBills final : public OperatorForm {
public:
    TformEkasaBills();

    /// Null begins the model's closing if a batch is being sent, and waits for the document in progress.
    void setModel(bll::NoltaModel* newModel) override;

    // Both return when the form has closed. One that is already open changes its mode and comes to the front.
    void showToPrint();
    void showToSend();

private:
    void makeList();
    void showWith(bool withFilter, const QString& buttonCaption);

    void FormShow() override;
    void refreshList();
    void showListFor(dal::PrinterModel printer);
    void listDocuments(bll::NoltaModel& model);
    void btnSendClick();
    void btnSendAllClick();
    void printDocuments();
    void sendAll();

    EKasa::ChduDocumentFilter filter_;
    QTreeWidget* listView_;
    QLabel* labelSummary_;
    FilterPanel* panelFilter_;
    QPushButton* btnSendAll_;
    Worker sendThread_;
};

}  // namespace nolta::qm3100::ui
