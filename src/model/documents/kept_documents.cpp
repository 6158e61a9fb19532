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

/// A sale that the books do not take now waits. What refuses it for good is raised as it came, for the operator.
StandingDocument::Sale NoltaModel::bookSale(const KeptDocument& kept, const RebuiltSale& sale, Patience patience)
{
    try {
        return storeMissingSale(summaryService(patience), kept.chduId, *sale.receipt, sale.payments, kept.isOffline,
                                patience)
                   ? StandingDocument::Sale::BookedNow
                   : StandingDocument::Sale::AlreadyBooked;
    } catch (const std::exception& error) {
        if (!dal::mayPassLater(error))
            throw;
        if (patience == Patience::Usual)
            logError(bookingFailure(error));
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
void NoltaModel::keepUnrecorded(Bill& bill, const FmException& refusal)
{
    const be::Receipt& document = *bill.receipt;
    const bool isOffline = !document.ekasaResponse().isOnline();
    // A record cut short can be neither mended nor written anew under its number, so the document is in doubt. A CHDU
    // that cannot be read now is taken to hold nothing of it: its number stays taken either way.
    bool isPartlyRecorded = false;
    Errors().attempt([&] { isPartlyRecorded = holdsPartOfRecord(chdu(), document); });
    if (isPartlyRecorded)
        throw withNote(refusal, registrationNote(document));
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
    bill.stands = true;
    rememberDocument(document);
    lastDocumentUnrecorded_ = true;
    bill.errors.attempt(
        [&] { throw awaitsChduError(document.billNumber(), isOffline ? "" : document.ekasaResponse().id()); },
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
                const bool salesWait = bookKeptSales(Patience::None);
                if (writeKeptIdentifiers(Patience::None) || salesWait)
                    scheduleBookings();
            });
        },
        kBookingRetry);
}

bool NoltaModel::bookKeptSales(Patience patience)
{
    const std::lock_guard lock(deviceLock_);
    bool isWaiting = false;
    for (const KeptDocument& kept : pending_.kept()) {
        if (!awaitsBooking(kept))
            continue;
        // Trying again would never do better, so the operator takes over, and closures go on without the sale.
        const auto handOver = [&](const std::exception& error, const std::string& notice) {
            logError(withNote(error, missingSaleNotice(kept.number)));
            UiLocator::get()->asyncNotify(notice);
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
            booking = bookSale(kept, *sale, patience);
        } catch (const std::exception& refusal) {
            handOver(bookingFailure(refusal), missingSaleNotice(kept.number) + "\r\n" + refusal.what());
            continue;
        }
        if (booking == StandingDocument::Sale::Waiting) {
            isWaiting = true;
            continue;
        }
        if (booking == StandingDocument::Sale::BookedNow)  // Of one that the books hold already, nothing is said.
            UiLocator::get()->asyncNotify(bookedNotice(kept.number));
        // A marker that cannot be changed now books nothing twice: the sale is found in the books next time.
        Errors().attempt([&] { pending_.forget(kept); });
    }
    return isWaiting;
}

void NoltaModel::requireBookedSales(std::string_view refused, Patience patience)
{
    if (!bookKeptSales(patience))
        return;
    std::vector<std::string> numbers;
    for (const KeptDocument& kept : pending_.kept()) {
        if (awaitsBooking(kept))
            numbers.push_back(kept.number);
    }
    throw salesWaitError(refused, numbers);
}

/// Before a new document: the numbers come from the CHDU, which must not hand out one that eKasa holds already.
void NoltaModel::completeKeptRecords()
{
    for (KeptDocument kept : pending_.kept()) {
        if (awaitsBooking(kept))
            continue;
        be::Receipt document = dal::extractReceipt(kept.messages, kept.number);
        const std::string uid = kept.isOffline ? "" : document.ekasaResponse().id();
        try {
            if (!readIssuedDocument(chdu(), kept.number)) {
                writeRecord(chdu(), document, kept.isOffline ? RecordKind::Offline : RecordKind::Registered);
            }
            refreshIdentity();
            kept.chduId = chdu().readInfo(false).serialNumber;
            kept.vatPayer = client_->requireIdentity().hasIcDph();
        } catch (const std::exception& error) {
            logError(error);
            throw awaitsChduError(kept.number, uid);
        }
        kept.awaits = KeptDocument::Awaits::Booking;
        pending_.keep(kept);
        UiLocator::get()->asyncNotify(documentName(document) + " je zapísaný v CHDU. Nebol vytlačený."_cp1250);
        if (bookKeptSales(Patience::Usual))
            scheduleBookings();
    }
}

}  // namespace nolta::qm3100::bll
