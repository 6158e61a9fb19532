/*
 * Sends the documents that the CHDU lists as offline to eKasa again and writes each final verdict
 * back to the CHDU. A batch checks the printer, the error receipt, the clock, the capacity and the
 * certificate, then goes through the listing one document at a time. Each document is read, sent,
 * settled if in doubt and recorded. One that stays offline ends the batch quietly, and a rejected
 * one ends it with an exception. The same listing also serves the printed report of unsent
 * documents.
 */
#include "devices/chdu/stored_document.h"
#include "ekasa/client/client.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/printed_texts.h"
#include "foundation/escape_codes.h"
#include "foundation/progress_notifier.h"
#include "foundation/text.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/printed_text.h"
#include "model/documents/sending_count.h"
#include "model/documents/verdict.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "model/refusals.h"

namespace nolta::qm3100::bll {
namespace {

/// A listing of this length may be only the beginning.
constexpr std::size_t kFullListing = 100;

const std::string kProgressText = "komunikujem s EKasa";

/// Shows the progress window while it lives.
class BatchProgress {
public:
    explicit BatchProgress(int count) { notifier_.start("Odosielanie offline dokladov", kProgressText, count); }
    ~BatchProgress() { notifier_.end(""); }
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    void countOne() { notifier_.progressMade(kProgressText, ++sent_); }
    int sent() const { return sent_; }
    bool isSuspended() const { return notifier_.isSuspended(); }

private:
    ProgressNotifier& notifier_ = *ProgressNotifierLocator::get();
    int sent_ = 0;
};

// An empty answer raises here. A text that yields no request is returned as it is, and sendOffline
// tests for that before it sends.
be::Receipt readOfflineDocument(CHDU::IHandler& chdu, const std::string& identifier)
{
    const std::string stored = chdu.readXN(identifier);
    if (stored.empty()) {
        throw FmException(errc::kPrinterNotReady,
                          "Offline doklad " + documentNumberOf(identifier) + " sa nepodarilo prečítať z CHDU"_cp1250);
    }
    return dal::extractReceipt(stored, documentNumberOf(identifier));
}

void reportUnreadable(const std::string& identifier)
{
    const std::string notice =
        "Offline doklad " + documentNumberOf(identifier) + " je poškodený a nedá sa odoslať"_cp1250;
    LogLocator::get()->log(errc::kXml, notice);
    UiLocator::get()->asyncNotify(notice);
}

}  // namespace

bool NoltaModel::offlineSendPossible()
{
    const PrinterUse use(*this);
    // The order matters: the CHDU is asked only when there is a printer, and the server only when
    // something waits to be sent.
    return printer_ && chdu().offlineCount() > 0 && client_->serverTime(serverAddress());
}

void NoltaModel::onPrinterRequest(dal::PrinterRequest)
{
    if (offlineSendPossible())
        sendOfflineBatch(0);
    else if (chdu().offlineCount() != 0)
        UiLocator::get()->asyncNotify("Prostredie nie je pripravene na odoslanie offline dokladov");
}

// A maxCount of 0 sets no limit, which is how onPrinterRequest calls it.
void NoltaModel::sendOfflineBatch(int maxCount)
{
    const PrinterUse use(*this);
    if (printerModel() != dal::PrinterModel::Px2100 || chdu().offlineCount() == 0)
        return;
    // The hold lives until the function returns or throws, so it spans the checks and the whole
    // batch.
    const BillIntake::Hold hold = pauseIntake();
    requireReady(printer().fiscal().checkState());
    if (hasNumberedErrorReceipt(chdu().cachedInfo())) {  // A second rejection would push it out of the CHDU's memory.
        UiLocator::get()->asyncNotify(chduHoldsErrorReceipt().what());
        return;
    }
    checkServerClock();
    checkChduCapacity(false);
    checkCertificate(false);
    sendListedDocuments(maxCount);
}

void NoltaModel::sendListedDocuments(int maxCount)
{
    std::vector<std::string> listing = chdu().readXH();
    if (listing.empty())
        return;
    // Without a limit the window takes its total from the CHDU's own count, because the first
    // listing may be cut at kFullListing.
    BatchProgress progress(maxCount > 0 ? maxCount : chdu().offlineCount());
    for (;; listing = chdu().readXH()) {
        const int sentBefore = progress.sent();
        for (const std::string& identifier : listing) {
            // Looked at between documents, so closing, suspending or reaching the limit never
            // leaves one half done.
            if (closing_ || progress.isSuspended() || (maxCount > 0 && progress.sent() >= maxCount))
                return;
            const Resent outcome = sendOffline(identifier);
            // The rest of the listing is left for a later batch as well.
            if (outcome == Resent::StillOffline)
                return;
            // An unreadable document moves neither the progress nor the count that maxCount
            // limits.
            if (outcome == Resent::Registered)
                progress.countOne();
        }
        // With no limit, a full listing of 100 that was all registered brings another readXH; if
        // that one holds 30, the batch ends after them. A full listing from which nothing was sent
        // also ends it, or the same documents could come round without end.
        if (listing.size() < kFullListing || progress.sent() == sentBefore)
            return;
    }
}

NoltaModel::Resent NoltaModel::sendOffline(const std::string& identifier)
{
    be::Receipt document = readOfflineDocument(chdu(), identifier);
    // Nothing goes to the server for such a document. The operator is told, and the batch goes on
    // with the next one.
    if (!document.request) {
        chdu().writeXR(identifier);
        reportUnreadable(identifier);
        return Resent::Unreadable;
    }
    countStoredSendings(document);
    // Names the document in hand for keepLatestOfflineSending, which has no other way to know the
    // identifier. Forget clears it on every way out, exceptions included, so a later call cannot
    // append to the wrong record.
    offlineSending_ = OfflineSending{.identifier = identifier};
    const struct Forget {
        std::optional<OfflineSending>& sending;
        ~Forget() { sending.reset(); }
    } forget{offlineSending_};
    try {
        sendAgain(document, false);
        handleEkasaResponse(document, Sending::Repeated);
    } catch (const UnknownResponseException& error) {
        logError(error);
    }
    if (verdictOn(document.ekasaResponse()) == Verdict::InDoubt)
        settleWithEkasa(document);  // It may stand already; asked again at once, eKasa says whether it does.
    return recordResending(document);
}

/// A count that the record lacks would be given again to the next sending, which the server would take for the same.
void NoltaModel::keepLatestOfflineSending(const be::Receipt& document)
{
    // The flag is set before the write, so the messages are appended at most once per sending,
    // even if that write throws. With no offline sending under way nothing happens.
    if (offlineSending_ && !std::exchange(offlineSending_->isLatestKept, true))
        chdu().writeXRAppended(offlineSending_->identifier, messagesOf(document));
}

/// Only the server's own word ends a document's wait. After any other failure it is simply sent again later. Its
/// number is issued, so a refusal keeps it too: the document waits to be corrected.
NoltaModel::Resent NoltaModel::recordResending(const be::Receipt& document)
{
    const Verdict verdict = verdictOn(document.ekasaResponse());
    const bool isRegistered = verdict == Verdict::Registered;
    if (verdict == Verdict::Offline || verdict == Verdict::InDoubt) {
        keepLatestOfflineSending(document);
        return Resent::StillOffline;
    }
    // Comes before the CHDU record, so a failure of that write finds the identifier already handed
    // on.
    if (isRegistered)
        recordIdentifier(document);
    const OneSilence bounded(*this);  // A CHDU that keeps silent about the record holds the batch up once.
    try {
        writeRecord(chdu(), document, isRegistered ? RecordKind::Resent : RecordKind::Rejected);
        // A rejection is recorded first and raised afterwards. It passes through the catch below,
        // gains the registration note and ends the batch, so the return at the end is reached by
        // registered documents alone.
        if (!isRegistered) {
            chdu().resetOfflineCount();
            throw rejection(document);
        }
    } catch (const std::exception& error) {
        throw withNote(error, registrationNote(document));
    }
    return Resent::Registered;
}

std::vector<std::string> NoltaModel::getOfflineDocuments(const EKasa::ChduDocumentFilter& filter)
{
    const PrinterUse use(*this);
    // Without a printer the list is empty rather than an error.
    return printer_ ? chdu().readXH(filter) : std::vector<std::string>();
}

void NoltaModel::printOfflineDocuments(const EKasa::ChduDocumentFilter& filter)
{
    const PrinterUse use(*this);
    // This model gets a command made from the filter and nothing more; for a Px2100 the report is
    // put together here, and any other model prints nothing.
    if (printerModel() == dal::PrinterModel::Px3100)
        printer().write(filter.printCommand());
    if (printerModel() != dal::PrinterModel::Px2100)
        return;

    requireReady(printer().fiscal().checkState());
    refreshIdentity();
    std::string report = EKasa::unsentMessagesText(cashRegisterCode(), filter);
    // getOfflineDocuments takes a PrinterUse of its own while this function still holds one, so
    // PrinterUse has to allow nesting. The report is printed only when complete: a document that
    // cannot be read raises before anything reaches the paper.
    for (const std::string& identifier : getOfflineDocuments(filter)) {
        report += unsentDocumentText(readOfflineDocument(chdu(), identifier), cashRegisterCode(), printer());
        report += repeatChar(40, '-') + "\r\n";
    }
    print(report + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + kEsci);  // To this printer ESC i means "cut".
}

}  // namespace nolta::qm3100::bll
