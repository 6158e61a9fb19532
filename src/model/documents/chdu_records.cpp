/*
 * Builds the packets that put documents, their printouts and corrections into the CHDU, and reads
 * back what it holds under a receipt's number. Writing and reading meet in writeRecord: when a
 * record that goes in several parts fails, it is looked up and compared with the text that was
 * sent before a repeat is considered. A lookup asks for a registered record first and then goes
 * through the list of those that wait. A reply that says there is no record is kept apart from
 * other refusals and from link failures, so that an unclear answer does not pass for absence.
 */
#include "model/documents/chdu_records.h"

#include <algorithm>

#include "devices/chdu/stored_document.h"
#include "ekasa/client/envelope.h"
#include "ekasa/client/http_client.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/chdu_document_filter.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/soap_fault.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/refusals.h"
#include "platform/calendar.h"
#include "platform/code_page.h"

namespace nolta::qm3100::bll {
namespace {

using Bound = EKasa::ChduDocumentFilter::Bound;

constexpr int kRetries = 2;
constexpr int kReadRetries = 1;

bool operatorWantsRetry()
{
    return UiLocator::get()->ask(chduRetryQuestion());
}

std::string_view commandOf(RecordKind kind, const be::Receipt& document)
{
    switch (kind) {
    case RecordKind::Registered:
        return document.isLocationDocument() ? "XL" : "XO";
    case RecordKind::Offline:
        return "XN";
    case RecordKind::Resent:
        return "XW";
    // Unissued and Rejected share this command. The number tells them apart: numberOf gives 0 for
    // the first, and hasNumberedErrorReceipt looks for one that is not 0.
    default:
        return "XE";
    }
}

/// Under its number, an unissued document would be registered by the next check, although the POS was told it failed.
std::uint32_t numberOf(RecordKind kind, const be::Receipt& document)
{
    return document.receiptData && kind != RecordKind::Unissued ? document.receiptData->receiptNumber() : 0;
}

bool tryToWrite(CHDU::IHandler& chdu, const CHDU::Packet& record, bool isRetry, int retries = kRetries)
{
    try {
        const CHDU::Response reply = chdu.request(record, retries);
        // The refusal counts as success only if this record may have been sent before. On a first
        // request that was not repeated, the record in its place is not from this write, and the
        // write has failed.
        if (reply.isRefusedWith(CHDU::kStatusRecordExists) && (isRetry || reply.wasRepeated())) {
            chdu.resetOfflineCount();  // An earlier attempt arrived, and only its answer was lost.
            return true;
        }
        if (!reply.isAck())
            LogLocator::get()->log(errc::kChduUnresolved, reply.statusText());
        return reply.isAck();
    } catch (const FmException& linkFailure) {
        // A broken link and a refusal both end as false, so the callers handle them alike.
        // Exceptions of other types pass through.
        logError(linkFailure);
        return false;
    }
}

CHDU::Packet printoutRequest(const be::Receipt& receipt, std::string_view printout, bool testMode)
{
    const EKasa::RegistrationResult result = receipt.ekasaResponse();
    std::tm date = receipt.receiptData->createDateIso();
    // The printout carries the later of the two dates. They are compared as points in time, since
    // std::tm has no order of its own.
    if (result.isOnline())
        date = std::ranges::max(date, result.processDate(), {}, platform::fromLocalTime);
    const std::string_view command = result.isOnline() ? (testMode ? "BP" : "BT") : (testMode ? "BO" : "BN");
    return CHDU::RequestBuilder(printout)
        .write()
        .command(command)
        .argument(receipt.receiptData->receiptNumber())
        .date(date)
        .build();
}

CHDU::Response readRecord(CHDU::IHandler& chdu, std::string_view command, std::string_view number,
                          int retries = kReadRetries)
{
    // The number, YYMMDDNNNNN, is split into the counter and the day, and the CHDU is asked with
    // both.
    const Bound document = Bound::fromDateNumber(number);
    return chdu.request(
        CHDU::RequestBuilder().read().command(command).argument(document.number).date(document.calendar).build(),
        retries);
}

/// Its identifier on the CHDU's list of documents that wait, which may be empty.
std::string offlineIdentifier(CHDU::IHandler& chdu, std::string_view number)
{
    for (const std::string& identifier : chdu.readXH()) {
        if (documentNumberOf(identifier) == number)
            return identifier;
    }
    return {};
}

struct HeldRecord {
    std::string messages;
    bool isOffline = false;
};

/// What the CHDU holds under the number, registered or waiting to be sent. Raises -510 when it does not say.
std::optional<HeldRecord> findRecord(CHDU::IHandler& chdu, std::string_view number, int retries = kReadRetries)
{
    const CHDU::Response registered = readRecord(chdu, "XO", number, retries);
    if (registered.isAck())
        return HeldRecord{.messages = registered.data()};
    // Only the status for a missing record leads on to the waiting documents. After any other
    // refusal the receipt may still be there, so returning nothing would be a false answer.
    if (!registered.isRefusedWith(CHDU::kStatusNoRecord))
        throw printerNotReady(be::PrinterStatus::InfoReadFailed);

    const std::string identifier = offlineIdentifier(chdu, number);
    if (identifier.empty())
        return std::nullopt;
    std::string stored = chdu.readXN(identifier);
    // The identifier was on the list a moment ago, so an empty text means that reading failed, not
    // that there is no record.
    if (stored.empty())
        throw printerNotReady(be::PrinterStatus::InfoReadFailed);
    return HeldRecord{.messages = std::move(stored), .isOffline = true};
}

CHDU::Packet recordOf(const be::Receipt& document, RecordKind kind)
{
    return CHDU::RequestBuilder(messagesOf(document))
        .write()
        .command(commandOf(kind, document))
        .argument(numberOf(kind, document))
        .date(EKasa::requestCreateDate(*document.request))
        .build();
}

/// Only a receipt's own record, registered or offline, is found again by its number.
RecordShare shareHeld(CHDU::IHandler& chdu, const be::Receipt& document, RecordKind kind)
{
    // For the other kinds the share stays Unknown, so writeRecord gives up with -1015 after the
    // first failed write of a record sent in parts, without asking the operator.
    const bool isFound = kind == RecordKind::Registered || kind == RecordKind::Offline;
    return isFound ? recordShare(chdu, document) : RecordShare::Unknown;
}

}  // namespace

std::string messagesOf(const be::Receipt& document)
{
    // recordShare compares this text with what the CHDU returns, so the order and the joining must
    // stay as they were when the record was written.
    return document.request->toString() + (document.response ? document.response->toString() : "");
}

std::unique_ptr<EKasa::Envelope> offlineAnswer(const EKasa::Envelope& request)
{
    auto answer = EKasa::Envelope::create(request.kind());
    // The answer is a SOAP fault with the offline code, loaded like one from the server, so the
    // document has a response to store.
    answer->loadResponse(EKasa::soapFaultText(HttpResult::kOffline, "EKasa je offline"));
    return answer;
}

void writeRecord(CHDU::IHandler& chdu, const be::Receipt& document, RecordKind kind)
{
    const CHDU::Packet record = recordOf(document, kind);
    // From the second round on isRetry is true, and a record that already exists is then taken as
    // the earlier attempt having arrived.
    for (bool isRetry = false; !tryToWrite(chdu, record, isRetry); isRetry = true) {
        // The CHDU adds to a record taken in part whatever comes next, so only one that holds none of it is given it
        // again. What it holds is told to the operator by the caller, or found out once the CHDU answers.
        if (CHDU::IHandler::isSentInParts(record)) {
            const RecordShare share = shareHeld(chdu, document, kind);
            chdu.resetOfflineCount();
            if (share == RecordShare::Whole)
                return;
            // Part and Unknown both stop here. Only None goes on to the questions below and
            // perhaps to another write.
            if (share != RecordShare::None) {
                throw FmException(errc::kChduUnresolved, "Nie je známe, koľko zo záznamu dokladu "_cp1250 +
                                                             document.billNumber() + " CHDU prijala"_cp1250);
            }
        }
        if (chdu.hasFallenSilent()) {  // Asked again, it would only keep silent again, and everyone waiting.
            chdu.resetOfflineCount();
            throw FmException(errc::kChduUnresolved,
                              "CHDU na zápis dokladu "_cp1250 + document.billNumber() + " neodpovedala."_cp1250);
        }
        if (!operatorWantsRetry()) {
            chdu.resetOfflineCount();
            throw FmException(errc::kChduUnresolved, "Nevyriešená chyba s CHDU, zastavujem komunikáciu"_cp1250);
        }
    }
}

bool writeRecordOnce(CHDU::IHandler& chdu, const be::Receipt& document, RecordKind kind)
{
    const CHDU::Packet record = recordOf(document, kind);
    // No retries and no isRetry: one attempt, whose failure is reported as false. Callers can ask
    // mayBeCutShort whether it may have left a part behind.
    const bool isWritten = tryToWrite(chdu, record, false, 0);
    if (!isWritten)
        chdu.resetOfflineCount();
    return isWritten;
}

bool storeInChdu(CHDU::IHandler& chdu, const be::Receipt& receipt, std::string_view printout, std::string_view setUp,
                 bool testMode)
{
    const CHDU::Packet request = printoutRequest(receipt, printout, testMode);
    do {
        // Printed again in each round, ahead of the printout. Unlike in tryToWrite, a link failure
        // is not caught here and leaves the loop without a question.
        chdu.writeBT(setUp);
        if (chdu.request(request, 0).isAck())  // Never repeated unasked: the paper may already be out.
            return true;
    } while (operatorWantsRetry());
    return false;
}

bool writeCorrection(CHDU::IHandler& chdu, std::string_view identifier, std::string_view text)
{
    // The identifier of the error receipt yields both the number and the date that address it.
    const Bound key = Bound::fromTimestamp(identifier);
    const auto record =
        CHDU::RequestBuilder(text).write().command("Xw").argument(key.number).date(key.calendar).build();
    return tryToWrite(chdu, record, false);
}

std::optional<IssuedDocument> readIssuedDocument(CHDU::IHandler& chdu, std::string_view number)
{
    const std::optional<HeldRecord> held = findRecord(chdu, number);
    if (!held)
        return std::nullopt;
    return IssuedDocument{.receipt = dal::extractReceipt(held->messages, number), .isOffline = held->isOffline};
}

std::optional<std::string> heldRecord(CHDU::IHandler& chdu, std::string_view number, Asking asking)
{
    // The value counts repeats, not attempts: 0 still asks once.
    std::optional<HeldRecord> held = findRecord(chdu, number, asking == Asking::Once ? 0 : kReadRetries);
    return held ? std::optional(std::move(held->messages)) : std::nullopt;
}

RecordShare recordShare(CHDU::IHandler& chdu, const be::Receipt& document)
{
    // Without receipt data there is no number to look for, and a silent CHDU would only be waited
    // for again.
    if (!document.receiptData || chdu.hasFallenSilent())
        return RecordShare::Unknown;
    std::optional<HeldRecord> held;
    try {
        held = findRecord(chdu, document.billNumber(), 0);
    } catch (const std::exception& error) {
        // This is asked while a failed write is being handled, so an error here becomes Unknown
        // instead of replacing that failure.
        logError(error);
        return RecordShare::Unknown;
    }
    if (!held)
        return RecordShare::None;
    // Any difference from the document's own text counts as Part, not only a missing end.
    return held->messages == messagesOf(document) ? RecordShare::Whole : RecordShare::Part;
}

bool mayBeCutShort(const be::Receipt& document, RecordKind kind)
{
    // The packet is built only to be measured; nothing is sent.
    return CHDU::IHandler::isSentInParts(recordOf(document, kind));
}

std::optional<bool> holdsPrintout(CHDU::IHandler& chdu, std::string_view number)
{
    // A registered document's printout is stored as "BO", an offline one's as "BN".
    for (const std::string_view command : {"BO", "BN"}) {
        const CHDU::Response reply = readRecord(chdu, command, number);
        if (reply.isAck())
            return true;
        // One unclear reply makes the whole answer unknown. False needs both commands to be
        // answered with no record.
        if (!reply.isRefusedWith(CHDU::kStatusNoRecord))
            return std::nullopt;
    }
    return false;
}

bool hasNumberedErrorReceipt(const CHDU::Info& info)
{
    return info.hasErrorReceipt() && Bound::fromTimestamp(info.lastErrorReceipt).number != 0;
}

}  // namespace nolta::qm3100::bll
