#include <map>
#include <set>

#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "devices/fiscal/document_record.h"
#include "ekasa/client/client.h"
#include "ekasa/client/message_files.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vocabulary.h"
#include "foundation/date_time.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/verdict.h"
#include "model/errors.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "platform/code_page.h"

// A receipt that left for eKasa while the CHDU still lacks it holds a number that would otherwise go to the next
// receipt, and eKasa would hold two documents under it. The crash marker tells of such a receipt, but it may be set
// aside, or gone. The message store keeps each sending's request before it leaves, so at every start it is read for
// the receipts that the CHDU lacks, and each one that is not settled is settled with eKasa before any receipt takes a
// number. Where the store cannot tell, the operator has to find out, and no receipt takes a number until then.

namespace nolta::qm3100::bll {
namespace {

using EKasa::RegistrationResult;

/// Only what begins as the answers that the store writes itself: a page in place of one confirms nothing.
std::string storedMessages(const EKasa::StoredSending& sending)
{
    constexpr std::string_view kDeclaration = "<?xml";
    return sending.request + (sending.response.starts_with(kDeclaration) ? sending.response : std::string());
}

std::string storeFileCause(std::string_view path, std::string_view state)
{
    return "súbor "_cp1250 + std::string(path) + " v záznamoch správ eKasa "_cp1250 + std::string(state);
}

/// Why nothing of the sending can be trusted, if so.
std::optional<std::string> flawOf(const EKasa::StoredSending& sending, const be::Receipt& document)
{
    if (sending.isRequestMissing)
        return storeFileCause(sending.requestFile, "chýba"_cp1250);
    if (sending.request.empty())
        return storeFileCause(sending.requestFile, "nie je vlastný súbor pokladne"_cp1250);
    if (!document.receiptData || !document.request)
        return storeFileCause(sending.requestFile, "nie je požiadavka dokladu"_cp1250);
    return std::nullopt;
}

/// eKasa's own refusal of this very request, which an answer that names another request anywhere is not.
bool isRefusalOfItsRequest(const EKasa::StoredSending& sending, const be::Receipt& document)
{
    return document.response && verdictOn(document.ekasaResponse()) == Verdict::Refused &&
           EKasa::namesOnlyRequest(sending.response, document.request->body().header.attribute("Uuid").value());
}

/// The first of the months that may hold a request that the CHDU lacks: that of its last receipt, or without one the
/// month before this, since a document begun at the end of one month may be sent in the next.
std::tm firstMonthToRead(const CHDU::Info& info, const std::tm& now)
{
    if (const std::optional<std::string> last = lastReceiptNumber(info))
        return dayOf(*last);
    std::tm before = now;
    before.tm_mday = 1;
    if (before.tm_mon-- == 0) {
        before.tm_mon = 11;
        --before.tm_year;
    }
    return before;
}

/// Whether the CHDU has gone on to a later month than that day's, so that it lacks nothing of that day's month.
bool isPastMonth(const CHDU::Info& info, const std::tm& day)
{
    constexpr std::size_t kMonthDigits = 4;
    return info.isValid() && info.lastReceipt.size() > kMonthDigits &&
           info.lastReceipt.substr(0, kMonthDigits) > formatTime(day, "%y%m");
}

}  // namespace

bool NoltaModel::settleHeldNumbers(std::string_view job)
{
    std::vector<Settlement> settled;
    bool isJobSettled = false;
    const auto announce = [&] {
        for (const Settlement& settlement : settled) {
            LogLocator::get()->log(settlement.posCode(), settlement.notice);
            publishSettlement(settlement);
            UiLocator::get()->asyncNotify(settlement.notice);
        }
    };
    try {
        isJobSettled = settleFromStore(settled, job);
    } catch (...) {
        announce();
        throw;
    }
    announce();
    return isJobSettled;
}

/// The job under way may be that of a document which the store tells of, though its marker is gone: it is then that
/// document's, printed and booked from it, and never registered anew under the next number.
bool NoltaModel::settleFromStore(std::vector<Settlement>& settled, std::string_view job)
{
    if (!isStoreToRead())
        return false;
    bool isJobSettled = false;
    for (StoredDocument& stored : storedDocuments()) {
        if (stored.isSettled)
            continue;
        const PrinterUse use(*this);
        const bool isItsJob = !isJobSettled && !job.empty() && isJobOf(std::string(job), registeredOf(stored.latest));
        Settlement settlement = settleStoredDocument(stored.latest, !isItsJob);
        if (isItsJob && settlement.stood) {
            const KeptDocument& stood = *settlement.stood;
            const IssuedDocument issued{.receipt = dal::extractReceipt(stood.messages, stood.number),
                                        .isOffline = stood.isOffline};
            settlement = settleStanding({.number = stood.number, .job = std::string(job)}, issued, true);
            isJobSettled = true;
        }
        settled.push_back(std::move(settlement));
    }
    releaseStore();
    return isJobSettled;
}

bool NoltaModel::isStoreToRead()
{
    return (pending_.holdsNumbers() || isStoreUnread_) && printerModel() != dal::PrinterModel::Unknown;
}

std::vector<StoredDocument> NoltaModel::storedDocuments()
{
    if (printerModel() == dal::PrinterModel::Px3100)
        return {};  // It numbers its documents itself.
    if (const std::optional<LostMarker> lost = pending_.lost(); lost && !lost->heldFor.empty())
        holdForOperator(lost->heldFor);
    if (!config_.storeXml) {
        if (pending_.holdsNumbers())  // Else nothing to read, and a sound marker tells of its own documents.
            holdForOperator("záznamy správ eKasa sa neukladajú"_cp1250);
        return {};
    }
    const PrinterUse use(*this);
    return documentsTheChduLacks();
}

void NoltaModel::releaseStore()
{
    pending_.releaseNumbers();
    heldNumbersAwaitOperator_ = false;
    isStoreUnread_ = false;
}

void NoltaModel::holdForOperator(std::string_view cause)
{
    heldNumbersAwaitOperator_ = true;
    FmException held = heldNumbersError(cause, pending_.holdsNumbers());
    try {
        if (const std::optional<std::string> number = numberToCheck())
            held = withNote(held, "Ďalší doklad by dostal číslo "_cp1250 + *number + ".");
    } catch (const std::exception& error) {
        logError(error);  // The operator looks up the last receipts instead.
    }
    throw held;
}

std::optional<std::string> NoltaModel::numberToCheck()
{
    if (!heldNumbersAwaitOperator_)
        return std::nullopt;
    const PrinterUse use(*this);
    const std::tm now = localNow();
    return documentNumber(now, nextReceiptNumber(chdu().readInfoAt(now), now));
}

bool NoltaModel::releaseCheckedNumbers(std::string_view checkedNumber)
{
    try {
        // The CHDU may have gone on meanwhile: what the operator checked must be what the next receipt takes.
        if (numberToCheck() != checkedNumber)
            return !heldNumbersAwaitOperator_;
        pending_.releaseNumbers();
    } catch (const std::exception& error) {
        logError(error);
        return false;
    }
    heldNumbersAwaitOperator_ = false;
    isStoreUnread_ = false;
    // An act that succeeded, logged as a notice is.
    LogLocator::get()->log(0, "Obsluha overila v eKase, že doklad "_cp1250 + std::string(checkedNumber) +
                                  " neeviduje. Doklady znova dostávajú čísla."_cp1250);
    return true;
}

/// The CHDU numbers the receipts of a month one after another, so it lacks those from the next number on. A sending
/// is filed in the month when it left, which is the receipt's own, but for a receipt that the CHDU holds already: so
/// the months from that of the CHDU's last receipt to this one are read, whatever other months stand beside them. The
/// marker's own documents are settled from the marker.
std::vector<StoredDocument> NoltaModel::documentsTheChduLacks()
{
    std::set<std::string> marked;
    for (const InterruptedDocument& document : pending_.interrupted())
        marked.insert(document.number);
    for (const KeptDocument& document : pending_.kept())
        marked.insert(document.number);
    std::map<std::string, std::optional<std::uint32_t>> nextNumbers;
    const auto isLacking = [&](const std::tm& day, std::uint32_t number) {
        const auto [month, isNew] = nextNumbers.try_emplace(formatTime(day, "%y%m"));
        if (isNew) {
            const CHDU::Info info = chdu().readInfoAt(day);
            month->second = isPastMonth(info, day) ? std::nullopt : std::optional(nextReceiptNumber(info, day));
        }
        return month->second && number >= *month->second && !marked.contains(documentNumber(day, number));
    };
    const std::tm now = localNow();
    const std::tm first = firstMonthToRead(chdu().readInfo(true), now);
    std::map<std::string, StoredDocument> documents;
    for (const EKasa::StoredSending& sending : EKasa::storedReceiptSendings(first, now, isLacking)) {
        be::Receipt document = dal::extractReceipt(storedMessages(sending), "");
        if (const std::optional<std::string> flaw = flawOf(sending, document))
            holdForOperator(*flaw);
        const std::tm created = document.receiptData->createDateIso();
        if (!isLacking(created, document.receiptData->receiptNumber()))
            continue;
        const std::string number = documentNumber(created, document.receiptData->receiptNumber());
        const bool isRefused = isRefusalOfItsRequest(sending, document);
        document.setBillNumber(number);
        const auto [stored, isFirst] = documents.try_emplace(number, StoredDocument{.isSettled = true});
        stored->second.isSettled = stored->second.isSettled && isRefused;
        stored->second.latest = std::move(document);  // A later sending settles the document.
    }
    std::vector<StoredDocument> lacking;
    for (auto& [number, document] : documents)
        lacking.push_back(std::move(document));
    return lacking;
}

/// Its sale was in the marker that was lost, so the books never take its Id, which no answer may give another.
void NoltaModel::holdStoredIdentifier(const KeptDocument& stood)
{
    const be::Receipt document = dal::extractReceipt(stood.messages, stood.number);
    const bool isTestReceipt =
        document.receiptData && document.receiptData->receiptType() == EKasa::ReceiptType::Invalid;
    if (!isTestReceipt)
        holdMissingSale(stood.number, stood.isOffline ? "" : document.ekasaResponse().id());
}

/// As a kept request is settled: an answer that confirms this very request registers it, and anything else has the
/// same request sent again, whose answer decides. The POS then reads the record of the document that stands.
NoltaModel::Settlement NoltaModel::settleStoredDocument(be::Receipt& document, bool holdsIdentifier)
{
    const RegistrationResult kept = document.ekasaResponse();
    bool isConfirmed =
        kept.code() == RegistrationResult::kRegistered &&
        EKasa::isSameIdentifier(kept.requestUuid(), document.request->body().header.attribute("Uuid").value());
    if (isConfirmed) {
        try {
            requireNewIdentifier(document);
        } catch (const UnknownResponseException& another) {
            logError(another);
            isConfirmed = false;
        }
    }
    if (!isConfirmed) {
        document.response.reset();
        settleWithEkasa(document);
        if (verdictOn(document.ekasaResponse()) == Verdict::Refused) {
            Errors().attempt([&] { writeRecord(chdu(), document, RecordKind::Unissued); });
            const RegistrationResult result = document.ekasaResponse();
            return {.notice = interruptedRejectionNotice(
                        document.billNumber(), std::to_string(result.code()) + " " + utf8ToCp1250(result.message())),
                    .failure = errc::kUnexpected};  // Not in doubt: the POS may send the sale again.
        }
    }
    const bool isOffline = !document.ekasaResponse().isOnline();
    const bool isTestReceipt = document.receiptData->receiptType() == EKasa::ReceiptType::Invalid;
    writeRecord(chdu(), document, isOffline ? RecordKind::Offline : RecordKind::Registered);
    const be::FullInfo record = dal::recordOfRequest(document);
    const KeptDocument stood{.number = document.billNumber(),
                             .messages = messagesOf(document),
                             .vatPayer = isVatPayer(),
                             .isOffline = isOffline};
    if (holdsIdentifier)
        holdStoredIdentifier(stood);
    return {.notice = interruptionNotice(StandingDocument{
                .number = document.billNumber(),
                .uid = isOffline ? "" : document.ekasaResponse().id(),
                .sale = isTestReceipt ? StandingDocument::Sale::NeverBooked : StandingDocument::Sale::Missing,
                .isPrinted = false}),
            .stands = true,
            .record = dal::PrinterInfo{.record = record, .ok = true, .text = be::lastDocumentText(record)},
            .stood = stood};
}

}  // namespace nolta::qm3100::bll
