#include <algorithm>

#include <fmt/format.h>

#include "devices/chdu/stored_document.h"
#include "devices/fiscal/full_info.h"
#include "ekasa/client/client.h"
#include "ekasa/client/message_files.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/client/resend.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/text.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/sending_count.h"
#include "model/documents/verdict.h"
#include "model/nolta_model.h"
#include "model/refusals.h"
#include "platform/calendar.h"
#include "platform/code_page.h"
#include "storage/summary_service.h"

namespace nolta::qm3100::bll {
namespace {

using EKasa::RegistrationResult;

constexpr int kMostAttempts = 5;

/// Settles an error receipt that holds nothing to send.
constexpr std::string_view kErrorNote = "\r\n[ErrorXML Data] ProcessDate=\"2020-01-01T00:00:00+01:00\"\r\n";

bool objectsToDates(const RegistrationResult& result)
{
    return result.code() >= -106 && result.code() <= -103;
}

/// The document number holds the day, so the dates can move only within it.
bool isFromToday(const be::Receipt& document)
{
    return platform::dayNumber(EKasa::requestCreateDate(*document.request)) == platform::today();
}

std::optional<EKasa::MessageFiles> messageFilesFor(const be::Receipt& document, const Configuration& config)
{
    if (!config.storeXml)
        return std::nullopt;
    return document.receiptData ? EKasa::MessageFiles(document.receiptData->receiptNumber()) : EKasa::MessageFiles();
}

/// An answer may be a whole page, and the log keeps one line an entry. It is cut as a text, never inside a letter. The
/// line bears the answer's own code: no outcome is known yet.
void logInDoubt(const RegistrationResult& result)
{
    constexpr std::size_t kLongestMessage = 200;
    const std::string message = utf8ToCp1250(result.message()).substr(0, kLongestMessage);
    const std::string said = message.empty() ? "" : " („"_cp1250 + message + "“)"_cp1250;
    const std::string answer = result.code() > 0 ? "Odpoveď so stavom HTTP "_cp1250 : "Odpoveď s kódom "_cp1250;
    LogLocator::get()->log(static_cast<short>(result.code()),
                           answer + std::to_string(result.code()) + said +
                               " doklad nezaevidovala ani neodmietla. Doklad sa preto hneď pošle znova."_cp1250);
}

/// A location takes no number, so whatever does not register it leaves it unissued. A receipt is unissued only when
/// eKasa refused it; by then one in doubt has been settled.
RecordKind recordKindOf(const be::Receipt& document)
{
    const RegistrationResult result = document.ekasaResponse();
    if (!document.receiptData) {
        if (!result.isOkOrOffline())
            return RecordKind::Unissued;
        return result.isOnline() ? RecordKind::Registered : RecordKind::Offline;
    }
    switch (verdictOn(result)) {
    case Verdict::Registered:
        return RecordKind::Registered;
    case Verdict::Refused:
        return RecordKind::Unissued;
    default:
        return RecordKind::Offline;
    }
}

/// The books are asked at once: a document that waits for them keeps its Id in the marker.
constexpr auto kAtOnce = dal::SummaryService::Patience::None;

/// The number of the receipt other than `number` that the books hold under the Id, empty for a location; nothing when
/// none holds it.
std::optional<std::string> holderInBooks(dal::SummaryService& books, std::string_view uid, std::string_view number)
{
    if (std::optional<std::string> holder = books.otherHolderOfUid(uid, number, kAtOnce))
        return holder;
    return books.holdsLocationUid(uid, kAtOnce) ? std::optional<std::string>("") : std::nullopt;
}

/// The CHDU did not take the record of a receipt that stands: eKasa holds its number, or will.
struct UnrecordedReceipt {
    FmException refusal;
    RecordShare share;  ///< What the CHDU holds of it.
};

}  // namespace

const std::string& NoltaModel::serverAddress() const
{
    return config_.eet.test ? config_.eet.serverTestPath : config_.eet.serverPath;
}

bool NoltaModel::registerNewDocument(Bill& bill)
{
    be::Receipt& document = *bill.receipt;
    document.request = document.location ? client_->buildLocationRequest(*document.location, *keyStore_)
                                         : client_->buildReceiptRequest(*document.receiptData, *keyStore_);
    pending_.begin(*bill.loader, document.billNumber(), document.request->toString());
    try {
        exchangeAndRecord(document);
    } catch (const XmlStorageException&) {
        throw;  // Raised before a sending, never after one that may have counted.
    } catch (const UnrecordedReceipt& unrecorded) {
        keepUnrecorded(bill, unrecorded.refusal, unrecorded.share);
        return false;
    } catch (const std::exception& error) {
        throw withNote(error, registrationNote(document));
    }
    bill.stands = true;
    if (config_.eet.offlineMessage && !document.ekasaResponse().isOnline())
        UiLocator::get()->asyncNotify("Ekasa je offline");
    return true;
}

void NoltaModel::exchangeAndRecord(be::Receipt& document)
{
    try {
        registerDocument(document);
        handleEkasaResponse(document, Sending::First);
    } catch (const UnknownResponseException& unknown) {
        if (!document.receiptData) {  // A location has no number to lose, and each of its sendings counts alone.
            writeRecord(chdu(), document, RecordKind::Unissued);
            throw;
        }
        logError(unknown);
    }
    if (document.receiptData && verdictOn(document.ekasaResponse()) == Verdict::InDoubt) {
        if (document.response)  // What could not be read at all is logged already.
            logInDoubt(document.ekasaResponse());
        settleWithEkasa(document);
    }
    // From its record on, a CHDU that leaves one request unanswered is asked nothing more for the document, until its
    // bill has ended: a receipt's record is kept for the next reconnect, and the POS has its answer after one silence.
    recordSilence_.emplace(*this);
    const RecordKind kind = recordKindOf(document);
    if (kind == RecordKind::Unissued) {
        writeRecord(chdu(), document, kind);
        throw rejection(document);
    }
    try {
        writeRecord(chdu(), document, kind);
    } catch (const std::exception& failure) {
        if (!document.receiptData)
            throw;  // A location document takes no number that the next one could be given.
        // A refusal, a lost link or the operator's No alike: eKasa holds the number, whatever stopped the record. The
        // CHDU may have taken the record all the same and lost only its reply.
        const RecordShare share = recordShare(chdu(), document);
        if (share != RecordShare::Whole)
            throw UnrecordedReceipt{toFmException(failure), share};
        LogLocator::get()->log(
            be::FullInfo::kDocumentStands,
            "CHDU má celý záznam dokladu "_cp1250 + document.billNumber() + ", hoci jeho zápis nepotvrdila."_cp1250);
    }
    recordSilence_.reset();
}

/// Sends the document's request once, and keeps the answer in the document.
void NoltaModel::registerDocument(be::Receipt& document)
{
    const std::optional<EKasa::MessageFiles> files = messageFilesFor(document, config_);
    if (files)
        files->saveRequest(*document.request);
    document.response.reset();  // An answer that cannot be read must not leave the one before in its place.
    try {
        document.response = client_->send(*document.request, serverAddress());
        pending_.keepAnswer(document);  // Before anything else: from here on the document may stand.
        requireNewIdentifier(document);
    } catch (const UnknownResponseException& unknown) {
        document.response.reset();  // Nor may one that confirms nothing.
        pending_.keepAnswer(document);
        if (files)
            files->saveUnknownResponse(unknown);
        throw;
    }
    if (files) {
        files->saveResponse(*document.response);
        files->logResult(document.ekasaResponse());
    }
}

/// The server may hold a document whose answer was lost or cannot be trusted. The same request again, with the same
/// codes, is answered as the first would have been. Where that too gives no sure answer, or a refusal, which cannot
/// undo what the sending before may have done, the document stands offline under its number and goes out later with
/// the others. Either way its number never goes to another receipt.
void NoltaModel::settleWithEkasa(be::Receipt& document)
{
    std::optional<FmException> stopped;
    try {
        refreshIdentity();  // Without it the request would leave unchanged, under the Uuid of the one before.
        sendAgain(document, false);
        handleEkasaResponse(document, Sending::Repeated);
    } catch (const UnknownResponseException& error) {
        logError(error);  // It left, and nothing sure came back.
    } catch (const std::exception& error) {
        stopped = toFmException(error);  // Raised before it left.
    }
    const Verdict verdict = verdictOn(document.ekasaResponse());
    // Either notice tells of a document that stands, under the code that the POS reads of it.
    std::string notice;
    if (verdict == Verdict::RefusedAfterDoubt)
        notice = refusedAfterDoubtNotice(document);
    else if (verdict == Verdict::InDoubt && stopped)
        notice = stoppedResendingNotice(document, *stopped);
    else if (stopped)
        logError(*stopped);
    if (!notice.empty()) {
        LogLocator::get()->log(be::FullInfo::kDocumentStands, notice);
        UiLocator::get()->asyncNotify(notice);
    }
    if (verdict == Verdict::InDoubt || verdict == Verdict::RefusedAfterDoubt)
        document.response = offlineAnswer(*document.request);
}

/// Sends a rejected document again, for as long as the server's objection is one that this can cure and is a new one.
void NoltaModel::handleEkasaResponse(be::Receipt& document, Sending sending)
{
    for (int attempts = 1; attempts < kMostAttempts; ++attempts) {
        const RegistrationResult objection = document.ekasaResponse();
        if (objection.isOkOrOffline() || !objection.mustResend())
            return;
        sendAgain(document, sending == Sending::First && objectsToDates(objection) && isFromToday(document));
        if (document.ekasaResponse().code() == objection.code())
            return;
    }
}

/// The request is amended, never built anew: a stored one holds more than can be read back from it.
void NoltaModel::sendAgain(be::Receipt& document, bool renewDates)
{
    countLatestSending(document);  // Before the marker keeps the next request, which its answer replaces.
    keepLatestOfflineSending(document);
    checkCertificate(false);
    EKasa::Envelope& request = *document.request;
    request.setSendingCount(document.sendingCount());
    EKasa::prepareResend(*client_, request, *keyStore_,
                         renewDates ? EKasa::DocumentDates::Renew : EKasa::DocumentDates::Keep);
    document.setSendingCount(static_cast<int>(request.sendingCount()));
    try {
        pending_.keepRequest(document);
    } catch (const std::exception& error) {
        if (renewDates)
            throw;        // A kill would have the old codes settled, while the server may hold the new ones.
        logError(error);  // A start would send the same codes again, under an older count.
    }
    if (renewDates && document.receiptData)
        document.receiptData->setCreateDate(request.createDate())
            .setIssueDate(request.issueDate())
            .setOkp(request.okp());
    if (offlineSending_)
        offlineSending_->isLatestKept = false;  // From here on it may leave, whatever stops it.
    registerDocument(document);
}

/// Registers the issued document that the server has rejected. Until it is, no other may be.
void NoltaModel::opravaDokladu(const std::string& timestamp)
{
    const std::string stored = chdu().readXE(timestamp);
    if (stored.empty())
        return;
    be::Receipt document = dal::extractReceipt(stored, documentNumberOf(timestamp));
    if (document.billNumber().empty()) {
        // Once it is settled, nothing brings the document up again.
        const std::string notice =
            "Odmietnutý doklad "_cp1250 + documentNumberOf(timestamp) + " je poškodený a nedá sa odoslať"_cp1250;
        LogLocator::get()->log(errc::kXml, notice);
        UiLocator::get()->asyncNotify(notice);
        writeCorrection(chdu(), timestamp, kErrorNote);
        return;
    }

    const auto isRegistered = [&] { return document.ekasaResponse().code() == RegistrationResult::kRegistered; };
    if (!isRegistered()) {
        countStoredSendings(document);  // The CHDU keeps it as it was rejected, with none of its sendings since.
        if (lastCorrection_.identifier == timestamp)
            document.setSendingCount(std::max(document.sendingCount(), lastCorrection_.sendingCount));
        const auto countSendings = [&] { lastCorrection_ = {timestamp, document.sendingCount()}; };
        try {
            sendAgain(document, false);
            handleEkasaResponse(document, Sending::Repeated);
        } catch (...) {
            countSendings();  // Whatever came of a sending, the next one counts it.
            throw;
        }
        countSendings();
    }
    if (!isRegistered()) {
        // Like every device error, this one stops the listener, so the operator must know what starts it again.
        throw withNote(withNote(chduHoldsErrorReceipt(), documentName(document) + ": " + rejection(document).what()),
                       "Kým tlačiareň znova nepripojíte, pokladňa neprijme žiadnu úlohu. Odstráňte príčinu "
                       "odmietnutia a potom tlačiareň pripojte znova: odmietnutý doklad sa pošle znova pred ďalším "
                       "dokladom."_cp1250);
    }

    recordIdentifier(document);
    if (writeCorrection(chdu(), timestamp, document.request->toString()) &&
        writeCorrection(chdu(), timestamp, document.response->toString()))
        chdu().cachedInfo().lastErrorReceipt.clear();
}

/// A faulty server may confirm a request under the Id of another document, in either case of its letters. Such an
/// answer confirms nothing, just as one to another request: no two documents may share an Id, be they sales or
/// locations, booked or still kept in the marker. Books that cannot be read at once are no reason for doubt, and must
/// not keep a registered document from its CHDU record; the sale's own record will tell of them. A location's Id is
/// booked here, or kept until the books take it, as nothing else keeps it.
void NoltaModel::requireNewIdentifier(const be::Receipt& document)
{
    const RegistrationResult result = document.ekasaResponse();
    if (result.code() != RegistrationResult::kRegistered || result.id().empty())
        return;
    const bool isLocation = document.isLocationDocument();
    // A receipt sent again keeps the Id of its own number; a location has none.
    const std::string own = isLocation ? "" : document.billNumber();
    std::optional<std::string> holder = pending_.holderOf(result.id(), own);
    if (!holder) {
        try {
            holder = holderInBooks(summaryService(kAtOnce), result.id(), own);
        } catch (const std::exception&) {
            // No reason for doubt, as said above.
        }
    }
    if (holder) {
        const std::string owner = holder->empty() ? " skoršej polohy"_cp1250 : " dokladu " + *holder;
        LogLocator::get()->log(errc::kUnknownResponse, "Odpoveď, ktorá prišla na požiadavku "_cp1250 +
                                                           result.requestUuid() + ", dáva Id "_cp1250 + result.id() +
                                                           owner + ".");
        throw UnknownResponseException(document.response->receivedText(),
                                       "Odpoveď dáva Id "_cp1250 + result.id() + owner);
    }
    if (isLocation)
        bookIdentifier({.uid = result.id(), .registeredAt = platform::localNow()});
}

/// Comes before the CHDU's record, after which nothing would bring the document up again. A UID that the books do not
/// take now is kept until they do: it must hold up neither the other offline documents nor the next sale.
void NoltaModel::recordIdentifier(const be::Receipt& document)
{
    if (!document.receiptData)
        return;
    try {
        if (pending_.registerKept(document.billNumber(), messagesOf(document)))
            return;  // Its sale, still to be booked, takes the UID with it.
    } catch (const std::exception& error) {
        logError(error);
    }
    bookIdentifier({.number = document.billNumber(),
                    .uid = document.ekasaResponse().idOrCode(),
                    .registeredAt = platform::localNow()});
}

}  // namespace nolta::qm3100::bll
