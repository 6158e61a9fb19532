#include <map>

#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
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

// A marker that is set aside may have kept a receipt that left for eKasa while the CHDU still lacks it: its number
// would go to the next receipt, and eKasa would hold two documents under it. The message store keeps each sending's
// request and answer as well, so it tells of such a receipt in the marker's place. Where it cannot, the operator has
// to find out, and no receipt takes a number until then.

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

}  // namespace

void NoltaModel::settleHeldNumbers()
{
    if (!pending_.holdsNumbers() || printerModel() == dal::PrinterModel::Unknown)
        return;
    if (printerModel() == dal::PrinterModel::Px3100)
        return pending_.releaseNumbers();  // It numbers its documents itself.
    if (!config_.storeXml) {
        heldNumbersAwaitOperator_ = true;
        throw heldNumbersError("záznamy správ eKasa sa neukladajú"_cp1250);
    }
    const PrinterUse use(*this);
    for (be::Receipt& document : documentsTheChduLacks()) {
        const std::string notice = settleStoredDocument(document);
        LogLocator::get()->log(errc::kUnexpected, notice);
        UiLocator::get()->asyncNotify(notice);
    }
    pending_.releaseNumbers();
    heldNumbersAwaitOperator_ = false;
}

void NoltaModel::releaseCheckedNumbers()
{
    if (!pending_.holdsNumbers() || (config_.storeXml && !heldNumbersAwaitOperator_))
        return;  // The store tells, and the next receipt settles from it.
    Errors().attempt([this] { pending_.releaseNumbers(); });
    heldNumbersAwaitOperator_ = false;
}

/// The CHDU numbers the receipts of a month one after another, so it lacks those from the next number on. A sending
/// is filed in the month when it left, which is the receipt's own, but for a receipt that the CHDU holds already.
std::vector<be::Receipt> NoltaModel::documentsTheChduLacks()
{
    std::map<std::string, std::uint32_t> nextNumbers;
    const auto isLacking = [&](const std::tm& day, std::uint32_t number) {
        const auto [month, isNew] = nextNumbers.try_emplace(formatTime(day, "%y%m"));
        if (isNew)
            month->second = nextReceiptNumber(chdu().readInfoAt(day), day);
        return number >= month->second;
    };
    std::map<std::string, be::Receipt> latest;
    for (const EKasa::StoredSending& sending : EKasa::storedReceiptSendings(isLacking)) {
        if (sending.request.empty()) {
            heldNumbersAwaitOperator_ = true;
            throw heldNumbersError(storeFileCause(sending.requestFile, "nie je vlastný súbor pokladne"_cp1250));
        }
        be::Receipt document = dal::extractReceipt(storedMessages(sending), "");
        if (!document.receiptData || !document.request) {
            heldNumbersAwaitOperator_ = true;
            throw heldNumbersError(storeFileCause(sending.requestFile, "nie je požiadavka dokladu"_cp1250));
        }
        const std::tm created = document.receiptData->createDateIso();
        if (!isLacking(created, document.receiptData->receiptNumber()))
            continue;
        const std::string number = documentNumber(created, document.receiptData->receiptNumber());
        document.setBillNumber(number);
        latest.insert_or_assign(number, std::move(document));  // A later sending settles the document.
    }
    std::vector<be::Receipt> documents;
    for (auto& [number, document] : latest)
        documents.push_back(std::move(document));
    return documents;
}

/// As a kept request is settled: an answer that confirms this very request registers it, and anything else has the
/// same request sent again, whose answer decides.
std::string NoltaModel::settleStoredDocument(be::Receipt& document)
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
            return interruptedRejectionNotice(document.billNumber(),
                                              std::to_string(result.code()) + " " + utf8ToCp1250(result.message()));
        }
    }
    const bool isOffline = !document.ekasaResponse().isOnline();
    const bool isTestReceipt = document.receiptData->receiptType() == EKasa::ReceiptType::Invalid;
    writeRecord(chdu(), document, isOffline ? RecordKind::Offline : RecordKind::Registered);
    if (!isTestReceipt)  // Its sale was in the marker that was lost, so the books never take its Id.
        holdIdentifier(document.billNumber(), isOffline ? "" : document.ekasaResponse().id());
    return interruptionNotice(
        StandingDocument{.number = document.billNumber(),
                         .uid = isOffline ? "" : document.ekasaResponse().id(),
                         .sale = isTestReceipt ? StandingDocument::Sale::NeverBooked : StandingDocument::Sale::Missing,
                         .isPrinted = false});
}

}  // namespace nolta::qm3100::bll
