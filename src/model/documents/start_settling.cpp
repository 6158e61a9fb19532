#include <algorithm>

#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "devices/fiscal/document_record.h"
#include "ekasa/client/client.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vocabulary.h"
#include "foundation/constants.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "intake/file_bill_loader.h"
#include "intake/listeners/timer_bill_listener.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/start_picture.h"
#include "model/errors.h"
#include "model/nolta_model.h"
#include "model/pos/last_document.h"
#include "model/printer_use.h"

// The start's roads, each deciding from the one picture of what the witnesses hold: the marker's own documents, the
// message store's, the CHDU's last receipt where the record does not know of it, the jobs that wait, and what a lost
// marker leaves in doubt.

namespace nolta::qm3100::bll {

void NoltaModel::settleInterruptedDocuments()
{
    StartPicture picture = takeStartPicture();
    for (const InterruptedDocument& document : picture.interrupted)
        settleMarked(document);
    // Every other document that the start settles is held against the waiting jobs before any job is put aside.
    std::vector<Claim> claims;
    for (StoredDocument& stored : picture.stored) {
        if (!stored.isSettled)
            claims.push_back(claimStored(picture, stored));
    }
    if (const std::optional<std::string> number = picture.documentUnknownToTheRecord())
        claims.push_back(claimUnknownToTheRecord(picture, *number));
    std::optional<Settlement> lost;
    bool isJobInDoubt = false;
    if (picture.mustPutAsideLostJobs())
        isJobInDoubt = putAsideLostJobs(picture, lost.emplace());
    // The POS reads the last: what the lost marker leaves in doubt, if a job that it may have kept failed so.
    if (lost && !isJobInDoubt)
        announce(*lost);
    for (Claim& claim : claims) {
        if (claim.stored)
            settleStored(picture, claim);
        else
            settleUnknownToTheRecord(picture, claim);
    }
    if (isJobInDoubt)
        announce(*lost);
    settleLostNumbers(picture);
    std::set<std::string> toldOf;
    for (const InterruptedDocument& document : picture.interrupted)
        toldOf.insert(document.number);
    for (const Claim& claim : claims)
        toldOf.insert(claim.number);
    holdBooksAgainstTheChdu(toldOf);
    if (std::ranges::any_of(pending_.kept(),
                            [](const KeptDocument& kept) { return kept.awaits == KeptDocument::Awaits::Booking; }) ||
        !pending_.keptIdentifiers().empty())
        scheduleBookings();
}

/// Every witness at once, before anything is acted on. What cannot be asked now is left out, and the next receipt
/// asks again before it takes a number.
StartPicture NoltaModel::takeStartPicture()
{
    StartPicture picture;
    std::ignore = pending_.rejected();  // Sets aside what is not the till's own.
    picture.interrupted = pending_.interrupted();
    picture.lostMarker = pending_.lost();
    picture.jobs = waitingJobs(picture.interrupted);
    std::erase_if(picture.jobs, [this](const WaitingJob& job) { return finishJobOfTheRecord(job); });
    try {
        if (isStoreToRead())
            picture.stored = storedDocuments();
        picture.isStoreRead = printerModel() != dal::PrinterModel::Unknown;
    } catch (const std::exception& error) {
        logError(error);
        if (heldNumbersAwaitOperator_)
            picture.storeHold = error.what();
    }
    picture.printersLast = printersLastDocument();
    picture.record = recordState_ == RecordState::Lost && !picture.printersLast ? RecordState::Known : recordState_;
    picture.recordsLast = recordsLast_;
    return picture;
}

/// Those that no document of the marker was carried out from, which it puts aside itself. A file at the path that the
/// marker names is another job when its fingerprint is not the one that the marker keeps, as under a marker restored
/// from a backup: it is held against the witnesses as any other.
std::vector<WaitingJob> NoltaModel::waitingJobs(const std::vector<InterruptedDocument>& interrupted) const
{
    std::vector<WaitingJob> jobs;
    for (const std::string& path : dal::listenersJobFiles(config_)) {
        dal::FileBillLoader file(path);
        if (!file.hasData())
            continue;
        const std::string seen = fingerprint(file);
        if (std::ranges::none_of(interrupted, [&](const InterruptedDocument& document) {
                return document.jobFile == path && document.jobFingerprint == seen;
            }))
            jobs.push_back({.path = path, .text = file.text()});
    }
    return jobs;
}

/// The record tells the outcome of this very file: the program ended after it had written the record and before the
/// file could go, and whatever became of the marker, the job is done. So it is finished as its road would have
/// finished it, and never taken for a new one.
bool NoltaModel::finishJobOfTheRecord(const WaitingJob& job)
{
    if (recordsJob_.empty())
        return false;
    dal::FileBillLoader file(job.path);
    if (!file.hasData() || fingerprint(file) != recordsJob_)
        return false;
    file.setFailed(recordsJobFailed_);
    std::ignore = file.finishBillFile(recordsJobFailed_ || config_.deleteControl);  // One that stays is not taken.
    LogLocator::get()->log(0, "Úloha zo súboru "_cp1250 + job.path +
                                  " bola hotová už pred koncom programu, a tak sa znova nespracovala."_cp1250);
    return true;
}

std::optional<std::string> NoltaModel::printersLastDocument()
{
    isRecordUnchecked_ = true;
    try {
        const PrinterUse use(*this);
        if (printerModel() == dal::PrinterModel::Px2100) {
            const CHDU::Info info = chdu().readInfo(true);
            isRecordUnchecked_ = !info.isValid();
            return lastReceiptNumber(info);
        }
        if (printerModel() == dal::PrinterModel::Px3100) {
            const std::string number = readPrinterInfo(true).record.billNumber;
            isRecordUnchecked_ = false;
            return isDigits(number) && number != kZeroNumber ? std::optional(number) : std::nullopt;
        }
    } catch (const std::exception& error) {
        logError(error);
    }
    return std::nullopt;
}

/// A start that could not ask the CHDU may have left a receipt that the record does not know of, whose job then waits
/// with its marker gone. The job under way is held against it, once, as the start would have held it.
bool NoltaModel::settleJobOfUnknownReceipt(std::string_view job)
{
    if (!isRecordUnchecked_.exchange(false) || recordState_ != RecordState::Known)
        return false;
    const std::optional<std::string> last = lastReceiptNumber(chdu().readInfo(true));
    if (!last || *last <= recordsLast_)
        return false;
    const std::optional<KeptDocument> held = heldDocument(*last);
    if (!held || !isJobOf(std::string(job), *held))
        return false;
    IssuedDocument issued{.receipt = dal::extractReceipt(held->messages, held->number)};
    issued.isOffline = !issued.receipt.ekasaResponse().isOnline();
    const Settlement settlement = settleStanding({.number = held->number, .job = std::string(job)}, issued, false);
    LogLocator::get()->log(settlement.posCode(), settlement.notice);
    publishSettlement(settlement);
    UiLocator::get()->asyncNotify(settlement.notice);
    return true;
}

void NoltaModel::announce(const Settlement& settlement)
{
    LogLocator::get()->log(settlement.posCode(), settlement.notice);
    publishSettlement(settlement);
    UiLocator::get()->notify(settlement.notice);
}

void NoltaModel::settleMarked(const InterruptedDocument& document)
{
    const bool isPx3100 = printerModel() == dal::PrinterModel::Px3100 || !document.printersLast.empty();
    const Settlement settlement = isPx3100 ? settle3100(document) : settle2100(document);
    LogLocator::get()->log(settlement.posCode(), settlement.notice);  // A sale that stands is no failure.
    publishSettlement(settlement, document.jobFingerprint);
    // The POS takes the job file's disappearance as the sign to read the record, so it goes last.
    if (pending_.putAsideJob(document, settlement.stands, config_))
        Errors().attempt([&] { pending_.settle(document, settlement.waiting); });
    UiLocator::get()->notify(settlement.notice);
}

bool NoltaModel::isVatPayer() const
{
    return !client_->hasIdentity() || client_->requireIdentity().hasIcDph();
}

KeptDocument NoltaModel::registeredOf(const be::Receipt& document) const
{
    return {.number = document.billNumber(), .messages = messagesOf(document), .vatPayer = isVatPayer()};
}

NoltaModel::Claim NoltaModel::claimStored(StartPicture& picture, StoredDocument& stored)
{
    const KeptDocument registered = registeredOf(stored.latest);
    return {.number = registered.number, .stored = &stored, .job = picture.takeJob([&](const std::string& job) {
                return isJobOf(job, registered);
            })};
}

/// What the CHDU holds of it tells its job. A PX3100 keeps nothing that would, and a CHDU that does not say now tells
/// nothing either: any job that waits may then be its own.
NoltaModel::Claim NoltaModel::claimUnknownToTheRecord(StartPicture& picture, const std::string& number)
{
    Claim claim{.number = number, .held = heldDocument(number)};
    if (claim.held)
        claim.job = picture.takeJob([&](const std::string& job) { return isJobOf(job, *claim.held); });
    else
        claim.doubtful = std::exchange(picture.jobs, {});
    return claim;
}

/// The receipt's record in the CHDU; nothing where there is none, or it does not say, or the printer is a PX3100.
std::optional<KeptDocument> NoltaModel::heldDocument(const std::string& number)
{
    if (printerModel() != dal::PrinterModel::Px2100)
        return std::nullopt;
    try {
        const PrinterUse use(*this);
        if (const std::optional<std::string> messages = heldRecord(chdu(), number))
            return KeptDocument{.number = number, .messages = *messages, .vatPayer = isVatPayer()};
    } catch (const std::exception& error) {
        logError(error);
    }
    return std::nullopt;
}

/// A job file that registers just what eKasa holds of the document is its job, which the marker would have told of:
/// it becomes the marker's, and the document is finished as any other of the marker's, printed and booked from it.
/// False when the marker cannot take it.
bool NoltaModel::settleWithJob(const WaitingJob& job, const KeptDocument& stood)
{
    std::optional<InterruptedDocument> adopted;
    Errors().attempt([&] {
        dal::FileBillLoader file(job.path);
        if (file.hasData() && file.text() == job.text)
            adopted = pending_.adopt(file, stood.number, stood.messages);
    });
    if (!adopted)
        return false;
    settleMarked(*adopted);
    return true;
}

/// As on the road of a receipt, before it takes a number, but with its job, if one waits.
void NoltaModel::settleStored(StartPicture& picture, Claim& claim)
{
    Settlement settlement;
    try {
        const PrinterUse use(*this);
        settlement = settleStoredDocument(claim.stored->latest, !claim.job);
    } catch (const std::exception& error) {
        logError(error);  // The next receipt settles it before it takes a number, but its job cannot wait for that.
        picture.isStoreRead = false;
        if (claim.job)
            settleInDoubt(Settlement{.notice = interruptionNotice(claim.number)}, {*claim.job});
        return;
    }
    if (claim.job && settlement.stood) {
        if (settleWithJob(*claim.job, *settlement.stood))
            return;
        holdStoredIdentifier(*settlement.stood);
    }
    announce(settlement);
    if (claim.job)  // Done where it stands; else refused, and the POS may send the sale again.
        putAsideAs(*claim.job, settlement.stands);
}

/// The printer holds a document that the record does not know of: the program ended after the printer had it, and
/// what would have told of it is gone. The POS reads its record, or that it is in doubt where the record is lost or a
/// job that waits may be its own.
void NoltaModel::settleUnknownToTheRecord(const StartPicture& picture, Claim& claim)
{
    if (claim.job && claim.held && settleWithJob(*claim.job, *claim.held))
        return;
    Settlement settlement{.notice = interruptionNotice(claim.number)};
    if (picture.record == RecordState::Lost) {
        settlement.notice = lostRecordNotice(lastDocumentPath(), claim.number);
    } else if (claim.held) {
        settlement = settleHeldDocument(*claim.held);
    } else if (printerModel() == dal::PrinterModel::Px3100) {
        settlement.notice = px3100InterruptionNotice(picture.recordsLast, claim.number);
        try {
            const PrinterUse use(*this);
            settlement.record = readPrinterInfo(true);
            settlement.stands = true;
        } catch (const std::exception& error) {
            logError(error);
        }
    }
    recordsLast_ = claim.number;  // Whatever the POS reads of it now, a later start reads the same.
    if (!claim.doubtful.empty())
        return settleInDoubt(std::move(settlement), claim.doubtful);
    announce(settlement);
    if (claim.job)
        putAsideAs(*claim.job, true);  // Its own, which the marker could not take.
}

/// The document may stand, but nothing tells these jobs for its own or another's: each is put aside as failed, and
/// the POS reads that the last is in doubt.
void NoltaModel::settleInDoubt(Settlement settlement, const std::vector<WaitingJob>& jobs)
{
    settlement.record.reset();
    settlement.stands = false;
    settlement.failure = errc::kInDoubt;
    publishSettlement(settlement);
    for (const WaitingJob& job : jobs)
        settlement.notice += "\r\n" + doubtfulJobNote(job.path, putAsideAs(job, false));
    LogLocator::get()->log(settlement.posCode(), settlement.notice);
    UiLocator::get()->notify(settlement.notice);
}

/// Neither job nor marker tell of it, so it is neither printed nor booked now; the books may hold it already.
NoltaModel::Settlement NoltaModel::settleHeldDocument(const KeptDocument& held)
{
    const be::Receipt document = dal::extractReceipt(held.messages, held.number);
    const bool isOffline = !document.ekasaResponse().isOnline();
    StandingDocument standing{.number = held.number,
                              .uid = isOffline ? "" : document.ekasaResponse().id(),
                              .sale = StandingDocument::Sale::Missing};
    Errors().attempt([&] {
        const PrinterUse use(*this);
        standing.isPrinted = holdsPrintout(chdu(), held.number);
    });
    const std::vector<std::string> waiting = keptNumbers(KeptDocument::Awaits::Booking);
    if (document.receiptData && document.receiptData->receiptType() == EKasa::ReceiptType::Invalid)
        standing.sale = StandingDocument::Sale::NeverBooked;
    else if (std::ranges::find(waiting, held.number) != waiting.end())
        standing.sale = StandingDocument::Sale::Waiting;
    else
        Errors().attempt([&] {
            if (summaryService(dal::SummaryService::Patience::None).holdsReceipt(held.number))
                standing.sale = StandingDocument::Sale::AlreadyBooked;
        });
    if (standing.sale == StandingDocument::Sale::Missing)
        holdMissingSale(held.number, standing.uid);
    const be::FullInfo record = dal::recordOfRequest(document);
    return {.notice = interruptionNotice(standing),
            .stands = true,
            .record = dal::PrinterInfo{.record = record, .ok = true, .text = be::lastDocumentText(record)},
            .stood = held};
}

/// What the marker that was lost kept is unknown, so every job file that waits may be of a document under way: none
/// is taken as a new one, and each is in doubt. One whose document stands is known for it; the request of any other
/// may have left without the message store keeping it, and then nothing on the disk tells whether eKasa holds the
/// number that the next receipt would take.
bool NoltaModel::putAsideLostJobs(StartPicture& picture, Settlement& lost)
{
    const RejectedMarker& rejected = picture.lostMarker->marker;
    lost.notice = rejectedMarkerNotice(rejected.reason, getFileName(rejected.setAside));
    const std::optional<KeptDocument> last =
        picture.printersLast && !picture.jobs.empty() ? heldDocument(*picture.printersLast) : std::nullopt;
    std::vector<std::string> untold;
    const std::vector<WaitingJob> jobs = std::exchange(picture.jobs, {});
    for (const WaitingJob& job : jobs) {
        if (!putAsideAs(job, false))
            lost.notice += "\r\n" + doubtfulJobNote(job.path, false);
        if (!last || !isJobOf(job.text, *last))
            untold.push_back(job.path);
    }
    std::string heldFor;
    if (!untold.empty() && config_.storeXml && printerModel() != dal::PrinterModel::Px3100)
        heldFor = untoldJobsCause(untold);
    Errors().attempt([&] { pending_.announceLost(heldFor); });
    picture.lostMarker->isAnnounced = true;
    picture.lostMarker->heldFor = heldFor;
    return !jobs.empty();
}

/// Once the store has told and every job of a lost marker has been put aside, receipts take numbers again; where
/// nothing on the disk tells, the operator is told why they do not.
void NoltaModel::settleLostNumbers(const StartPicture& picture)
{
    std::string held = picture.storeHold;
    if (picture.lostMarker && !picture.lostMarker->heldFor.empty()) {
        try {
            holdForOperator(picture.lostMarker->heldFor);
        } catch (const std::exception& error) {
            held = error.what();
        }
    } else if (held.empty() && picture.isStoreRead && !picture.mustPutAsideLostJobs()) {
        Errors().attempt([this] { releaseStore(); });
    }
    if (!held.empty())
        UiLocator::get()->notify(held);
}

/// Puts a job file aside as done or as failed. Returns whether it is out of the way.
bool NoltaModel::putAsideAs(const WaitingJob& job, bool isDone) const
{
    dal::FileBillLoader file(job.path);
    if (!file.hasData())
        return true;
    if (file.text() != job.text) {
        file.closeFile();
        return true;  // The POS has put its next job there.
    }
    file.setFailed(!isDone);
    // This run never takes it again, but the next one would, for want of a marker that tells of it.
    return file.finishBillFile(isDone ? config_.deleteControl : true) || !fileExists(job.path);
}

bool NoltaModel::isJobOf(const std::string& job, const KeptDocument& stood)
{
    try {
        KeptDocument document = stood;
        document.job = job;
        rebuildSale(document);
        return true;
    } catch (const std::exception&) {
        return false;  // Another job, or one that cannot be told for this one's.
    }
}

}  // namespace nolta::qm3100::bll
