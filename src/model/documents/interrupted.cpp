#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "devices/fiscal/document_record.h"
#include "devices/link/printer.h"
#include "ekasa/client/client.h"
#include "ekasa/client/message_files.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vocabulary.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/pending_documents.h"
#include "model/documents/preparation.h"
#include "model/documents/printed_text.h"
#include "model/documents/verdict.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "model/refusals.h"
#include "platform/code_page.h"

namespace nolta::qm3100::bll {
namespace {

/// The receipt that a kept answer registers, or stores for sending later. Nothing for one that confirms nothing.
std::optional<be::Receipt> confirmedReceipt(const InterruptedDocument& document)
{
    if (document.messages.empty())
        return std::nullopt;
    be::Receipt receipt = dal::extractReceipt(document.messages, document.number);
    if (!receipt.receiptData || !receipt.response)
        return std::nullopt;
    const Verdict verdict = verdictOn(receipt.ekasaResponse());
    if (verdict != Verdict::Registered && verdict != Verdict::Offline)
        return std::nullopt;
    return receipt;
}

/// The receipt of the document's latest sending, to be sent again. An answer to that very request, if one was kept,
/// tells only whether it may have been registered: the next sending's answer decides. Nothing when no request of it is
/// kept.
std::optional<be::Receipt> sentReceipt(const InterruptedDocument& document)
{
    const bool isAnswerToLatest = !document.messages.empty() && document.messages.starts_with(document.request);
    const std::string& request = isAnswerToLatest ? document.messages : document.request;
    if (request.empty())
        return std::nullopt;
    be::Receipt receipt = dal::extractReceipt(request, document.number);
    if (!receipt.receiptData || !receipt.request)
        return std::nullopt;
    if (!isAnswerToLatest)
        receipt.response.reset();  // It left, and nothing tells what came of it.
    receipt.followsPossibleRegistration = document.followsPossibleRegistration;
    return receipt;
}

}  // namespace

void NoltaModel::publishSettlement(const Settlement& settlement, std::string_view job)
{
    if (settlement.record)
        setLastDocument(*settlement.record);
    else
        setLastDocumentFailed(settlement.failure);
    lastDocumentHeld_ = true;  // What the operator was told, even where the printer's last document is another.
    lastDocumentJob_ = job;
    Errors().attempt([this] { writeInfoFiles(); });
    lastDocumentJob_.clear();
    if (callbacks_.infoCallback)
        Errors().attempt([this] { callbacks_.infoCallback(lastDocument_); });
}

/// A receipt stands when the CHDU holds it, or when eKasa's answer was kept: the CHDU is then given its record, as it
/// would have been had the program lived. One whose request left without a kept answer is settled with eKasa itself,
/// by sending it again: the server's word decides, and without one it stands offline under its number. Of any other
/// document the operator must find out what became of it.
NoltaModel::Settlement NoltaModel::settle2100(const InterruptedDocument& document)
{
    const Settlement inDoubt{.notice = interruptionNotice(document.number)};
    if (document.number.empty() || document.job.empty())
        return inDoubt;
    std::optional<be::Receipt> answered = confirmedReceipt(document);
    const bool isAnswerKept = answered.has_value();
    std::optional<be::Receipt> sent = isAnswerKept ? std::nullopt : sentReceipt(document);
    try {
        if (printerModel() != dal::PrinterModel::Px2100)
            throw printerNotReady(be::PrinterStatus::NotConfigured);
        const PrinterUse use(*this);
        std::optional<IssuedDocument> issued = readIssuedDocument(chdu(), document.number);
        if (!issued && sent) {
            pending_.resume(document);  // A kill during the exchange leaves the marker with the request sent last.
            settleWithEkasa(*sent);
            pending_.suspend();
            if (verdictOn(sent->ekasaResponse()) == Verdict::Refused)
                return settleRejected(document, *sent);
            answered = std::exchange(sent, std::nullopt);
        }
        const bool isCompletedNow = !issued && answered;
        if (isCompletedNow) {
            if (isAnswerKept)
                saveKeptResponse(*answered);
            const bool isOffline = !answered->ekasaResponse().isOnline();
            writeRecord(chdu(), *answered, isOffline ? RecordKind::Offline : RecordKind::Registered);
            issued = IssuedDocument{.receipt = std::move(*answered), .isOffline = isOffline};
        }
        if (!issued || !issued->receipt.receiptData)
            return inDoubt;
        return settleStanding(document, *issued, isCompletedNow);
    } catch (const std::exception& error) {
        logError(error);
        pending_.suspend();
        if (sent) {  // The CHDU could not be asked, so the request never left again: it waits as an offline one.
            sent->response = offlineAnswer(*sent->request);
            answered = std::exchange(sent, std::nullopt);
        }
        if (!answered)
            return inDoubt;
        const StandingDocument standing{
            .number = document.number, .uid = answered->ekasaResponse().id(), .awaitsChdu = true};
        const KeptDocument waiting{.number = document.number,
                                   .job = document.job,
                                   .messages = isAnswerKept ? document.messages : messagesOf(*answered),
                                   .vatPayer = isVatPayer(),
                                   .isOffline = !answered->ekasaResponse().isOnline(),
                                   .awaits = KeptDocument::Awaits::ChduRecord};
        return {.notice = interruptionNotice(standing),
                .stands = true,
                .record = recordOfWaiting(waiting, *answered),
                .waiting = waiting};
    }
}

/// All that a completed receipt's record shows, from the kept job and answer; the identifiers alone when the job
/// cannot be read again.
dal::PrinterInfo NoltaModel::recordOfWaiting(const KeptDocument& waiting, const be::Receipt& answered)
{
    be::FullInfo record = dal::recordOfRequest(answered);
    try {
        record = dal::recordOfReceipt(*rebuildSale(waiting).receipt);
    } catch (const std::exception& error) {
        logError(error);
    }
    return {.record = record, .ok = true, .text = be::lastDocumentText(record)};
}

/// The server refused the document when it came again, so it was never registered: it fails as a live one would,
/// and the next document takes its number and counts as its correction.
NoltaModel::Settlement NoltaModel::settleRejected(const InterruptedDocument& document, const be::Receipt& rejected)
{
    Errors().attempt([&] { writeRecord(chdu(), rejected, RecordKind::Unissued); });
    const EKasa::RegistrationResult result = rejected.ekasaResponse();
    return {.notice = interruptedRejectionNotice(document.number,
                                                 std::to_string(result.code()) + " " + utf8ToCp1250(result.message())),
            .failure = errc::kUnexpected};  // Not in doubt: the POS may send the sale again.
}

/// The message store would otherwise lack the answer that completed the document. Its sending's request goes beside
/// it, in a pair of files of their own, since the kill may have come before or after the request's file was written.
void NoltaModel::saveKeptResponse(const be::Receipt& answered) const
{
    if (!config_.storeXml || !answered.receiptData)
        return;
    Errors().attempt([&] {
        const EKasa::MessageFiles files(answered.receiptData->receiptNumber());
        files.saveRequest(*answered.request);
        files.saveResponse(*answered.response);
    });
}

/// The CHDU holds the receipt. Its sale is booked if that can be done at once; else it waits, and the start goes on.
NoltaModel::Settlement NoltaModel::settleStanding(const InterruptedDocument& document, const IssuedDocument& issued,
                                                  bool isCompletedNow)
{
    refreshIdentity();
    const KeptDocument kept{.number = document.number,
                            .job = document.job,
                            .messages = messagesOf(issued.receipt),
                            .chduId = chdu().readInfo(false).serialNumber,
                            .vatPayer = client_->requireIdentity().hasIcDph(),
                            .isOffline = issued.isOffline,
                            .awaits = KeptDocument::Awaits::Booking};
    StandingDocument standing{.number = document.number,
                              .uid = issued.isOffline ? "" : issued.receipt.ekasaResponse().id(),
                              .sale = StandingDocument::Sale::Missing};
    Settlement settlement{.stands = true, .record = readPrinterInfo(false)};
    if (isCompletedNow)
        standing.isPrinted = false;
    else
        Errors().attempt([&] { standing.isPrinted = holdsPrintout(chdu(), document.number); });
    try {
        RebuiltSale sale = rebuildSale(kept);
        printer().fiscal().printReceipt(*sale.receipt);  // Its record becomes the last document's.
        settlement.record = readPrinterInfo(false);
        try {
            standing.sale = config_.printer.test ? StandingDocument::Sale::NeverBooked
                                                 : bookSale(kept, sale, dal::SummaryService::Patience::None);
        } catch (const std::exception& refusal) {
            standing.refusal = refusal.what();  // Trying again would never do better: the operator takes over.
            logError(withNote(bookingFailure(refusal), missingSaleNotice(document.number)));
        }
        deliverNow(sale, standing, isCompletedNow || !hasReceiptPdf(document.number));
    } catch (const std::exception& error) {
        logError(error);  // A job that cannot be read again cannot be booked or printed again either.
    }
    if (standing.sale == StandingDocument::Sale::Waiting)
        settlement.waiting = kept;
    if (standing.sale == StandingDocument::Sale::Missing)
        holdMissingSale(document.number, standing.uid);
    settlement.notice = interruptionNotice(standing);
    return settlement;
}

/// Does what the road would have done after the books: a receipt with an address is mailed, and one that is not mailed
/// goes to paper, unless it is a paragon. The CHDU makes copies only of what it has printed, so the operator, who may
/// still have the customer at the till, decides now. `mayMail` is false once a mail may have gone already.
void NoltaModel::deliverNow(RebuiltSale& sale, StandingDocument& standing, bool mayMail)
{
    be::Receipt& receipt = *sale.receipt;
    const EKasa::ReceiptData& data = *receipt.receiptData;
    if (standing.isPrinted != false)
        return;
    dal::Printout printout;
    Errors().attempt([&] {
        receipt.ekasaText = ekasaBlock(receipt, cashRegisterCode(), printer());
        printout = convertReceipt(receipt, sale.tenders, parser_);
    });
    if (printout.text.empty())
        return;
    if (!data.email().empty()) {
        if (!mayMail)
            return;
        standing.isMailed = emailReceiptPdf(receipt, printout.text).isMailed;
        if (*standing.isMailed)
            return;
    }
    if (EKasa::isParagon(data.receiptType()) || !UiLocator::get()->ask(printNowQuestion(standing.number)))
        return;
    Errors().attempt([&] {
        putOnPaper(receipt, printout);
        standing.isPrintedNow = true;
    });
}

/// A PX3100 keeps its own documents: what it holds as its last one tells whether it took the job.
NoltaModel::Settlement NoltaModel::settle3100(const InterruptedDocument& document)
{
    std::optional<dal::PrinterInfo> info;
    try {
        const PrinterUse use(*this);
        info = readPrinterInfo(true);
    } catch (const std::exception& error) {
        logError(error);
    }
    const std::optional<std::string> last = info ? std::optional(info->record.billNumber) : std::nullopt;
    Settlement settlement{.notice = px3100InterruptionNotice(document.printersLast, last)};
    if (last && !document.printersLast.empty() && *last != document.printersLast) {
        settlement.stands = true;
        settlement.record = *info;
    } else if (last && !document.printersLast.empty()) {
        settlement.failure = errc::kUnexpected;  // The printer did not take it: the POS may send it again.
    }
    return settlement;
}

}  // namespace nolta::qm3100::bll
