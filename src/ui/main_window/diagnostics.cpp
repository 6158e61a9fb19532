/*
 * Shows the state of the CHDU and of the printer, each read once the model is idle. showChduInfo
 * asks in one of two ways, depending on the printer model, and the second can end in an offer to
 * correct a faulty receipt. That work goes to errorReceiptThread_, which is given
 * correctErrorReceipt to run.
 */
#include "ekasa/model/software_id.h"
#include "model/documents/chdu_records.h"
#include "model/errors.h"
#include "model/nolta_model.h"
#include "platform/code_page.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/main_window/diagnostic_texts.h"
#include "ui/main_window/forms.h"
#include "ui/main_window/main_window.h"

// These commands only look, so their failures are shown without stopping the intake of bills.

namespace nolta::qm3100::ui {

void TformMain::CHDUInfo1Click()
{
    if (refusedWhileSaving() || !model_)
        return;
    model_->whenIdle([this] {
        try {
            showChduInfo();
        } catch (const FmException& error) {
            showErrorBox(toUnicodeString(error.what()));
        }
    });
}

void TformMain::showChduInfo()
{
    // The command literal is split because a hex escape takes in every hex digit that follows:
    // joined up, \x1B and e would be read as one number, 0x1BE.
    if (model_->printerModel() == dal::PrinterModel::Px3100)
        return showInformation(
            toUnicodeString(chduStateText(model_->queryFiscal("\x1B!s\x1B"
                                                              "e"))));

    const CHDU::Info info = model_->getChduInfo();
    if (!info.isValid()) {
        showBox({.text = translated("infoReadFailed", "Info read failed"), .icon = QMessageBox::Critical});
        return;
    }
    showInformation(toUnicodeString(info.toText() + "\r\n\r\nSWID: " + EKasa::softwareId()));
    if (bll::hasNumberedErrorReceipt(info) && askYesNoCancel("CHDU obsahuje chybný bloček, chcete ho opraviť?"))
        errorReceiptThread_.start([this] { correctErrorReceipt(); });
}

void TformMain::correctErrorReceipt()
{
    // The hold lasts until the method returns, so it covers the correction and the end of the
    // progress form as well.
    const bll::BillIntake::Hold hold = model_->pauseIntake();
    forms_->formProgress.start("Odosielanie errorového dokladu"_cp1250, "Komunikujem s EKasa", 1);
    bll::runReported([this] { model_->checkChduCapacity(true); });
    forms_->formProgress.end("");
}

void TformMain::printerStatusClick()
{
    if (!model_)
        return;
    model_->whenIdle([this] {
        const auto [text, isWarning] = realTimeStatusText(model_->realTimeStatusJson());
        showBox({.text = toUnicodeString(text), .icon = isWarning ? QMessageBox::Warning : QMessageBox::Information});
    });
}

}  // namespace nolta::qm3100::ui
