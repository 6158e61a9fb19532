#include "model/start_up.h"

#include "ekasa/client/crypto/pkcs12.h"
#include "foundation/lang.h"
#include "foundation/paths.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/pending_documents.h"
#include "model/nolta_model.h"
#include "model/pos/last_document.h"
#include "model/refusals.h"
#include "model/service_texts.h"
#include "platform/files.h"

namespace nolta::qm3100::bll {
namespace {

void checkCertificate(NoltaModel& model)
{
    const auto keyStore = model.loadCertificate();
    if (keyStore && keyStore->expiryState() == OpenSSL::ExpiryState::Expiring)
        UiLocator::get()->notify(certificateExpiryWarning(*keyStore));
    else if (keyStore && !keyStore->isValid())
        UiLocator::get()->notify(certificateExpiredNotice(*keyStore));
}

void prepareEkasa(NoltaModel& model, const StartUpSteps& steps)
{
    const auto show = [&](const std::string& caption) {
        if (steps.showStep)
            steps.showStep(caption);
    };
    show(Lang::translate("loadVerCapt", "Loading printer version"));
    if (model.printerModel() != dal::PrinterModel::Px2100)
        return;

    show(Lang::translate("certCheckCapt", "Checking certificate"));
    checkCertificate(model);
    show(Lang::translate("authCheckCapt", "Checking auth data"));
    if (steps.checkAuthData)
        steps.checkAuthData();
    show(Lang::translate("offlineCheckCapt", "Checking offline receipts"));
    if (model.offlineSendPossible()) {
        show(Lang::translate("sendingOffline", "Sending offline receipts"));
        model.sendOfflineBatch(0);
    }
}

}  // namespace

void startUp(NoltaModel& model, const StartUpSteps& steps)
{
    // What a kill left of a write that it cut short; the files themselves are whole, old or new.
    for (const std::string& path : {pendingDocumentsPath(), lastDocumentPath(), programFile("config.ini")})
        platform::removeLeftTemporaries(path);
    model.restoreLastDocument();
    be::PrinterStatus status{};
    const bool isConnected = runReported([&] { status = model.connectPrinter(); });
    model.noteBooksAtTheStart();
    if (isConnected)
        model.writeKeptRecords();  // Of earlier runs, so that no closure waits for the next sale to have them written.
    model.settleInterruptedDocuments();  // Before offline documents are sent: a sale booked now may be one of them.
    model.answerQuestionsDuringStart();
    if (steps.recordSettled)
        steps.recordSettled();
    if (!isConnected)
        return;
    runReported([&] { requireReady(status); });  // The CHDU of a printer without paper still answers.
    runReported([&] { prepareEkasa(model, steps); });
}

void ensurePrinterConnected(NoltaModel& model)
{
    model.answeringMeanwhile([&model] {
        const NoltaModel::OneSilence bounded(model);
        const be::PrinterStatus status = model.checkPrinter();
        if (status == be::PrinterStatus::Busy)
            throw printerBusy();
        if (status != be::PrinterStatus::Ready)
            model.reconnectPrinter();
        model.writeKeptRecords();
    });
}

void askOperatorToReleaseNumbers(NoltaModel& model)
{
    std::optional<std::string> number;
    runReported([&] { number = model.numberToCheck(); });
    if (number && UiLocator::get()->askCautiously(checkedNumberQuestion(*number)))
        model.releaseCheckedNumbers(*number);
}

}  // namespace nolta::qm3100::bll
