#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "devices/link/printer.h"
#include "ekasa/client/client.h"
#include "ekasa/client/message_files.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vocabulary.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/pending_documents.h"
#include "model/documents/preparation.h"
#include "model/documents/printed_text.h"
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
    if (!receipt.receiptData || !receipt.response || !receipt.ekasaResponse().isOkOrOffline())
        return std::nullopt;
    return receipt;
}

/// The receipt of the document's latest sending, to be sent again: the request alone, since whatever answered it, if
/// anything did, settles nothing. Nothing when no request of it is kept.
std::optional<be::Receipt> sentReceipt(const InterruptedDocument& document)
{
    const std::string& request = document.request.empty() ? document.messages : document.request;
    if (request.empty())
        return std::nullopt;
    be::Receipt receipt = dal::extractReceipt(request, document.number);
    if (!receipt.receiptData || !receipt.request)
        return std::nullopt;
    receipt.response.reset();
    return receipt;
}

/// What the POS reads of a document that stands while the CHDU cannot tell of it.
dal::PrinterInfo recordOf(const be::Receipt& receipt)
{
    be::FullInfo record = be::defaultFullInfo();
    record.errCode = be::FullInfo::kDocumentStands;
    record.billNumber = receipt.billNumber();
    const std::string uid = receipt.ekasaResponse().id();
    record.uid = uid.empty() ? be::FullInfo::kOffline : uid;
    record.okp = receipt.okp();
    return {.record = record, .ok = true, .text = be::lastDocumentText(record)};
}

}  // namespace

void NoltaModel::settleInterruptedDocuments()
{
    for (const InterruptedDocument& document : pending_.interrupted()) {
        const bool isPx3100 = printerModel() == dal::PrinterModel::Px3100 || !document.printersLast.empty();
        const Settlement settlement = isPx3100 ? settle3100(document) : settle2100(document);
        LogLocator::get()->log(errc::kUnexpected, settlement.notice);
        publishSettlement(settlement);
        // The POS takes the job file's disappearance as the sign to read the record, so it goes last.
        if (pending_.putAsideJob(document, settlement.stands, config_.deleteControl))
            Errors().attempt([&] { pending_.settle(document, settlement.waiting); });
        UiLocator::get()->notify(settlement.notice);
    }
    if (std::ranges::any_of(pending_.kept(),
                            [](const KeptDocument& kept) { return kept.awaits == KeptDocument::Awaits::Booking; }))
        scheduleBookings();
}

void NoltaModel::publishSettlement(const Settlement& settlement)
{
    if (settlement.record)
        setLastDocument(*settlement.record);
    else
        setLastDocumentFailed(errc::kUnexpected);
    Errors().attempt([this] { writeInfoFiles(); });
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
    if (document.number.empty() || document.job.empty() || config_.printer.test)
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
            if (sent->ekasaResponse().isRejection())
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
        return {.notice = interruptionNotice(standing),
                .stands = true,
                .record = recordOf(*answered),
                .waiting = KeptDocument{.number = document.number,
                                        .job = document.job,
                                        .messages = isAnswerKept ? document.messages : messagesOf(*answered),
                                        .isOffline = !answered->ekasaResponse().isOnline(),
                                        .awaits = KeptDocument::Awaits::ChduRecord}};
    }
}

/// The server refused the document when it came again, so it was never registered: it fails as a live one would,
/// and the next document takes its number and counts as its correction.
NoltaModel::Settlement NoltaModel::settleRejected(const InterruptedDocument& document, const be::Receipt& rejected)
{
    Errors().attempt([&] { writeRecord(chdu(), rejected, RecordKind::Unissued); });
    const EKasa::RegistrationResult result = rejected.ekasaResponse();
    return {.notice = interruptedRejectionNotice(document.number,
                                                 std::to_string(result.code()) + " " + utf8ToCp1250(result.message()))};
}

/// The message store would otherwise lack the answer that completed the document.
void NoltaModel::saveKeptResponse(const be::Receipt& answered) const
{
    if (config_.storeXml && answered.receiptData)
        Errors().attempt(
            [&] { EKasa::MessageFiles(answered.receiptData->receiptNumber()).saveResponse(*answered.response); });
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
        standing.sale = bookSale(kept, sale, dal::SummaryService::Patience::None);
        offerPrintout(sale, standing);
    } catch (const std::exception& error) {
        logError(error);  // A job that cannot be read again cannot be booked or printed again either.
    }
    if (standing.sale == StandingDocument::Sale::Waiting)
        settlement.waiting = kept;
    settlement.notice = interruptionNotice(standing);
    return settlement;
}

/// The CHDU makes copies only of what it has printed, so the operator, who may still have the customer at the till,
/// decides now.
void NoltaModel::offerPrintout(RebuiltSale& sale, StandingDocument& standing)
{
    be::Receipt& receipt = *sale.receipt;
    const EKasa::ReceiptData& data = *receipt.receiptData;
    const bool goesToPaper = data.email().empty() && !EKasa::isParagon(data.receiptType());  // Else it never did.
    if (!goesToPaper || standing.isPrinted != false || !UiLocator::get()->ask(printNowQuestion(standing.number)))
        return;
    Errors().attempt([&] {
        receipt.ekasaText = ekasaBlock(receipt, cashRegisterCode(), printer());
        deliver(receipt, convertReceipt(receipt, sale.tenders, parser_));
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
    }
    return settlement;
}

}  // namespace nolta::qm3100::bll
