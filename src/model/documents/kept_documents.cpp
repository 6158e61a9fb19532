#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "ekasa/client/client.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"
#include "intake/file_bill_loader.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/pending_documents.h"
#include "model/documents/preparation.h"
#include "model/documents/sale_record.h"
#include "model/errors.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "platform/code_page.h"

// A document that stands but whose CHDU record or sale is still missing is kept in the marker and finished later:
// its CHDU record before the next document can take its number, its sale as soon as the books can be written.

namespace nolta::qm3100::bll {
namespace {

using namespace std::chrono_literals;
using Patience = dal::SummaryService::Patience;

/// Long enough that an idle till does not keep knocking at a database that another program has locked.
constexpr auto kBookingRetry = 2s;

bool awaitsBooking(const KeptDocument& kept)
{
    return kept.awaits == KeptDocument::Awaits::Booking;
}

RecordKind keptRecordKind(const KeptDocument& kept)
{
    return kept.isOffline ? RecordKind::Offline : RecordKind::Registered;
}

/// The UID that eKasa gave it; empty for an offline document.
std::string uidOf(const KeptDocument& kept, const be::Receipt& document)
{
    return kept.isOffline ? "" : document.ekasaResponse().id();
}

/// A receipt of test mode counts in no closure, whatever the mode is when its record is written.
bool isTestReceipt(const be::Receipt& document)
{
    return document.receiptData && document.receiptData->receiptType() == EKasa::ReceiptType::Invalid;
}

}  // namespace

/// The job is read again as at its first run, and takes the number, the dates and the codes that were registered. The
/// books must hold what eKasa holds, so a job that would not register the same amounts and items is not this sale's.
NoltaModel::RebuiltSale NoltaModel::rebuildSale(const KeptDocument& kept)
{
    std::unique_ptr<be::Receipt> receipt = dal::BufferBillLoader(kept.job).readReceipts(true);
    be::Receipt registered = dal::extractReceipt(kept.messages, kept.number);
    if (!receipt->receiptData || !registered.receiptData)
        throw FmException(errc::kInvalidData, "Uchovaná úloha dokladu "_cp1250 + kept.number + " nie je doklad");
    const dal::Tenders tenders = settleReceipt(*receipt, config_);
    const EKasa::ReceiptData& data = *registered.receiptData;
    receipt->receiptData->setCreateDate(data.createDate()).setIssueDate(data.issueDate()).setOkp(data.okp());
    stampReceipt(*receipt, data.receiptNumber(), kept.vatPayer, config_);
    if (receipt->billNumber() != kept.number || !EKasa::registersAlike(*receipt->receiptData, data, kept.vatPayer)) {
        throw FmException(errc::kInvalidData, "Uchovaná úloha dokladu "_cp1250 + kept.number +
                                                  " sa nezhoduje s dokladom, ktorý eviduje eKasa"_cp1250);
    }
    receipt->request = std::move(registered.request);
    receipt->response = std::move(registered.response);
    const dal::TenderAmounts payments = convertReceipt(*receipt, tenders, parser_).tenderAmounts;
    return {.receipt = std::move(receipt), .tenders = tenders, .payments = payments};
}

/// What refuses a sale for good is raised as it came, for the operator.
StandingDocument::Sale NoltaModel::bookSale(const KeptDocument& kept, const RebuiltSale& sale, Patience patience,
                                            std::optional<FmException>* whyWaiting)
{
    try {
        return storeMissingSale(summaryService(patience), kept.chduId, *sale.receipt, sale.payments, kept.isOffline,
                                patience)
                   ? StandingDocument::Sale::BookedNow
                   : StandingDocument::Sale::AlreadyBooked;
    } catch (const std::exception& error) {
        if (!dal::mayPassLater(error))
            throw;
        if (whyWaiting && !*whyWaiting)
            *whyWaiting = toFmException(error);
        return StandingDocument::Sale::Waiting;
    }
}

void NoltaModel::keepForBooking(const Bill& bill, const be::Receipt& receipt)
{
    pending_.keep({.number = receipt.billNumber(),
                   .job = bill.loader->text(),
                   .messages = messagesOf(receipt),
                   .chduId = chdu().cachedInfo().serialNumber,
                   .vatPayer = receipt.vatPayer(),
                   .isOffline = !receipt.ekasaResponse().isOnline(),
                   .awaits = KeptDocument::Awaits::Booking});
    UiLocator::get()->asyncNotify(bookingWaitsNotice(receipt.billNumber()));
    scheduleBookings();
}

/// eKasa holds the receipt's number, or will, so the number is taken: the CHDU records it before the next document is
/// given one, and the sale is booked then. The POS is told that it stands; the operator, why nothing more is taken.
void NoltaModel::keepUnrecorded(Bill& bill, const FmException& refusal, RecordShare share)
{
    const be::Receipt& document = *bill.receipt;
    const bool isOffline = !document.ekasaResponse().isOnline();
    // A record cut short can be neither mended nor written anew, so the document is in doubt, though eKasa holds it and
    // the CHDU its number. A CHDU that does not say now, switched off, cut off or silent, is asked again once it
    // answers. Either way the document is kept until the CHDU has told, and its sale is booked then.
    try {
        pending_.keep({.number = document.billNumber(),
                       .job = bill.loader->text(),
                       .messages = messagesOf(document),
                       .isOffline = isOffline,
                       .awaits = KeptDocument::Awaits::ChduRecord});
    } catch (const std::exception& error) {
        logError(error);
        throw withNote(refusal, registrationNote(document));  // Nothing keeps it: the operator must see to it.
    }
    logError(refusal);
    keptRecordFailed_ = true;  // It has just been tried: the next try is the operator's reconnect.
    const std::string uid = isOffline ? "" : document.ekasaResponse().id();
    if (share == RecordShare::Part)
        throw FmException(errc::kChduUnresolved, cutRecordNotice(document.billNumber(), uid));
    if (share == RecordShare::Unknown &&
        mayBeCutShort(document, isOffline ? RecordKind::Offline : RecordKind::Registered)) {
        // Until the CHDU tells whether it holds a part, the till cannot vouch for the document, only for its number.
        throw withNote(awaitsChduError(document.billNumber(), uid), "Neposielajte znova."_cp1250);
    }
    bill.stands = true;
    rememberDocument(document);
    lastDocumentUnrecorded_ = true;
    bill.errors.attempt([&] { throw awaitsChduError(document.billNumber(), uid); },
                        "Nebol vytlačený. Neposielajte znova."_cp1250);
}

void NoltaModel::scheduleBookings()
{
    if (bookingScheduled_.exchange(true))
        return;
    postToMain(
        [this] {
            whenIdle([this] {
                bookingScheduled_ = false;
                const bool salesWait = bookKeptSales(Patience::None).has_value();
                if (writeKeptIdentifiers(Patience::None) || salesWait)
                    scheduleBookings();
            });
        },
        kBookingRetry);
}

std::optional<FmException> NoltaModel::bookKeptSales(Patience patience)
{
    const std::lock_guard lock(deviceLock_);
    std::optional<FmException> whyWaiting;
    for (const KeptDocument& kept : pending_.kept()) {
        if (!awaitsBooking(kept))
            continue;
        if (isTestReceipt(dal::extractReceipt(kept.messages, kept.number))) {  // Its record is all there is to it.
            Errors().attempt([&] { pending_.forget(kept); });
            continue;
        }
        // Trying again would never do better, so the operator takes over, and closures go on without the sale.
        const auto handOver = [&](const std::exception& error, const std::string& notice) {
            logError(withNote(error, missingSaleNotice(kept.number)));
            UiLocator::get()->asyncNotify(notice);
            holdMissingSale(kept.number,
                            kept.isOffline ? "" : dal::extractReceipt(kept.messages, kept.number).ekasaResponse().id());
            Errors().attempt([&] { pending_.forget(kept); });
        };
        std::optional<RebuiltSale> sale;
        try {
            sale = rebuildSale(kept);
        } catch (const std::exception& error) {
            handOver(error, missingSaleNotice(kept.number));
            continue;
        }
        StandingDocument::Sale booking = StandingDocument::Sale::Missing;
        try {
            booking = bookSale(kept, *sale, patience, &whyWaiting);
        } catch (const std::exception& refusal) {
            handOver(bookingFailure(refusal), missingSaleNotice(kept.number) + "\r\n" + refusal.what());
            continue;
        }
        if (booking == StandingDocument::Sale::Waiting)
            continue;
        if (booking == StandingDocument::Sale::BookedNow)  // Of one that the books hold already, nothing is said.
            UiLocator::get()->asyncNotify(bookedNotice(kept.number));
        // A marker that cannot be changed now books nothing twice: the sale is found in the books next time.
        Errors().attempt([&] { pending_.forget(kept); });
    }
    return whyWaiting;
}

std::vector<std::string> NoltaModel::keptNumbers(KeptDocument::Awaits awaits) const
{
    std::vector<std::string> numbers;
    for (const KeptDocument& kept : pending_.kept()) {
        if (kept.awaits == awaits)
            numbers.push_back(kept.number);
    }
    return numbers;
}

/// One refusal names them all, and why the books take none now: it is the one line that the log gets of it.
void NoltaModel::requireStandingSales(std::string_view refused, Patience patience)
{
    const std::vector<std::string> unrecorded = keptNumbers(KeptDocument::Awaits::ChduRecord);
    const std::optional<FmException> whyWaiting = bookKeptSales(patience);
    const std::vector<std::string> unbooked =
        whyWaiting ? keptNumbers(KeptDocument::Awaits::Booking) : std::vector<std::string>();
    if (!unrecorded.empty() || !unbooked.empty())
        throw standingSalesWaitError(refused, unrecorded, unbooked, whyWaiting ? whyWaiting->what() : "");
}

/// Before a new document: the numbers come from the CHDU, which must not hand out one that eKasa holds already.
void NoltaModel::completeKeptRecords()
{
    for (KeptDocument kept : pending_.kept()) {
        if (awaitsBooking(kept))
            continue;
        be::Receipt document = dal::extractReceipt(kept.messages, kept.number);
        const std::string uid = uidOf(kept, document);
        bool isCutShort = false;
        bool wasHeld = false;  // The CHDU had taken it already, and lost only its reply.
        try {
            // One look and one attempt, unasked: a CHDU that does not answer must not keep the POS waiting.
            const std::optional<std::string> held = heldRecord(chdu(), kept.number, Asking::Once);
            if (!held && !writeRecordOnce(chdu(), document, keptRecordKind(kept)))
                throw FmException(errc::kChduUnresolved, "CHDU neprijala záznam dokladu "_cp1250 + kept.number);
            isCutShort = held && *held != kept.messages;
            wasHeld = held.has_value();
            refreshIdentity();
            kept.chduId = chdu().readInfo(false).serialNumber;
            kept.vatPayer = client_->requireIdentity().hasIcDph();
        } catch (const std::exception& error) {
            logError(error);
            keptRecordFailed_ = true;
            throw awaitsChduError(kept.number, uid);
        }
        // Either way the CHDU holds its number now, and eKasa its sale, which the books must count.
        kept.awaits = KeptDocument::Awaits::Booking;
        pending_.keep(kept);
        UiLocator::get()->asyncNotify(
            isCutShort ? cutRecordNotice(kept.number, uid)
            : wasHeld ? "CHDU už mala celý záznam dokladu "_cp1250 + kept.number + ". Doklad nebol vytlačený."_cp1250
                      : documentName(document) + " je zapísaný v CHDU. Nebol vytlačený."_cp1250);
        // Books that another program holds must keep neither a start nor the next sale waiting: it is tried again.
        if (bookKeptSales(Patience::None))
            scheduleBookings();
    }
}

/// Once the CHDU has failed a kept record, it is tried again only at the operator's reconnect or at a start. Until then
/// the next document is refused at once, before anything else asks the printer.
void NoltaModel::refuseWhileKeptRecordFails() const
{
    if (!keptRecordFailed_)
        return;
    for (const KeptDocument& kept : pending_.kept()) {
        if (!awaitsBooking(kept))
            throw awaitsChduError(kept.number, uidOf(kept, dal::extractReceipt(kept.messages, kept.number)));
    }
}

/// As soon as the CHDU answers again, at a start or a reconnect. One that it still refuses waits for the next try.
void NoltaModel::writeKeptRecords()
{
    const PrinterUse use(*this);
    keptRecordFailed_ = false;
    if (keptNumbers(KeptDocument::Awaits::ChduRecord).empty() || printerModel() != dal::PrinterModel::Px2100)
        return;
    try {
        completeKeptRecords();
    } catch (const std::exception& error) {
        UiLocator::get()->asyncNotify(error.what());
    }
}

}  // namespace nolta::qm3100::bll
