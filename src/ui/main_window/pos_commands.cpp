#include <map>

#include "model/nolta_model.h"
#include "model/pos/requests.h"
#include "ui/common/message_box.h"
#include "ui/main_window/forms.h"
#include "ui/main_window/main_window.h"

namespace nolta::qm3100::ui {

/// Returns whether the message was one of the operator's commands, and has been taken.
bool TformMain::appEventsMessage(std::uint32_t wParam)
{
    namespace pos = bll::pos;
    const std::map<std::uint32_t, platform::Task> commands = {
        {pos::kCopyLastDocument, [this] { Kopiaposledndoklad1Click(); }},
        {pos::kIntermediateReport, [this] { withPrinter(&bll::NoltaModel::printIntermediateReport); }},
        {pos::kDailyClosure, [this] { DSummaryClick(); }},
        {pos::kSendOffline, [this] { sendOfflineDocuments(); }},
        {pos::kConnectPrinter, [this] { connectPrinterForPos(); }},
        {pos::kShowChduInfo, [this] { CHDUInfo1Click(); }},
        {pos::kShowInfo, [this] { openModalForm(forms_->formInfo); }},
    };
    // While the operator has a box to answer, a repeated command would only pile up another.
    if (!model_ || closing_ || !commands.contains(wParam) || isMessageBoxOpen())
        return false;
    if (wParam != pos::kConnectPrinter && !model_->isAccepting())
        return false;
    commands.at(wParam)();
    return true;
}

void TformMain::sendOfflineDocuments()
{
    offlineSendThread_.start([this] {
        if (!model_->offlineSendPossible())
            return;
        updateLoadCaption(Lang::translate("sendingOffline", "Sending offline receipts"));
        model_->sendOfflineBatch(0);
    });
}

}  // namespace nolta::qm3100::ui
