#include "devices/chdu/handler.h"
#include "devices/link/printer.h"
#include "ekasa/client/client.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/text.h"
#include "model/documents/chdu_records.h"
#include "model/documents/numbering.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/preparation.h"
#include "model/documents/printed_text.h"
#include "model/documents/sale_record.h"
#include "model/nolta_model.h"
#include "model/refusals.h"

namespace nolta::qm3100::bll {
namespace {

/// Not by the UID, which an offline document gets later.
bool isSameDocument(const be::FullInfo& one, const be::FullInfo& other)
{
    return one.billNumber == other.billNumber && one.okp == other.okp;
}

}  // namespace

void NoltaModel::processReceipt2100(Bill& bill)
{
    be::Receipt& receipt = *bill.receipt;
    refuseWhileKeptRecordFails();
    checkDevice(receipt);
    completeKeptRecords();
    if (settleHeldNumbers(bill.loader->text()) || settleJobOfUnknownReceipt(bill.loader->text()))
        return;  // It was a document's that stands, and whose marker was gone.
    const dal::Tenders tenders = prepareForRegistration(receipt);
    if (!registerNewDocument(bill))
        return;  // Printed and booked once the CHDU has recorded it.
    rememberDocument(receipt);

    // The sale stands. Each step that fails from here on is reported, and none keeps the next from running.
    dal::Printout printout{.tenderAmounts = tenders.tenderAmounts};
    const auto finish = [&](const std::string& failure, const auto& step) {
        bill.errors.attempt(step, documentName(receipt) + " platí, ale "_cp1250 + failure);
    };
    finish("nedá sa vytlačiť."_cp1250, [&] {
        receipt.ekasaText = ekasaBlock(receipt, cashRegisterCode(), printer());
        printout = convertReceipt(receipt, tenders, parser_);
    });
    finish("chýba v uzávierkach."_cp1250, [&] { recordSale(bill, receipt, printout.tenderAmounts); });
    if (!printout.text.empty())
        finish("tlač sa nedokončila."_cp1250, [&] { deliver(receipt, printout); });
}

/// Whatever can refuse the job does so here, while that is still harmless.
dal::Tenders NoltaModel::prepareForRegistration(be::Receipt& receipt)
{
    dal::Tenders tenders = settleReceipt(receipt, config_);
    const std::tm created = receipt.receiptData->createDateIso();
    const std::uint32_t number = nextReceiptNumber(chdu().readInfoAt(created), created);
    stampReceipt(receipt, number, client_->requireIdentity().hasIcDph(), config_);
    requirePrintable(receipt, tenders, parser_);
    return tenders;
}

void NoltaModel::rememberDocument(const be::Receipt& document)
{
    printer().fiscal().printReceipt(document);
    setLastDocument(readPrinterInfo(false));
}

/// A sale that the books do not take now is kept, and booked as soon as they do. One that they will never take is
/// the operator's to add by hand, and keeps no closure waiting.
void NoltaModel::recordSale(const Bill& bill, const be::Receipt& receipt, const dal::TenderAmounts& payments)
{
    if (config_.printer.test)
        return;
    try {
        storeSale(summaryService(), chdu().cachedInfo().serialNumber, receipt, payments);
    } catch (const std::exception& error) {
        const FmException failure = bookingFailure(error);
        if (!dal::mayPassLater(error)) {
            holdMissingSale(receipt.billNumber(), receipt.ekasaResponse().id());
            throw failure;
        }
        try {
            keepForBooking(bill, receipt);
        } catch (const std::exception& keeping) {
            logError(keeping);
            holdMissingSale(receipt.billNumber(), receipt.ekasaResponse().id());
            throw failure;  // Nothing keeps the sale: the operator must add it by hand.
        }
        return logError(failure);
    }
    if (!pending_.kept().empty()) {  // The books take sales again.
        if (const std::optional<FmException> whyWaiting = bookKeptSales(dal::SummaryService::Patience::Usual))
            logError(bookingFailure(*whyWaiting));
    }
    if (!pending_.keptIdentifiers().empty())
        writeKeptIdentifiers(dal::SummaryService::Patience::Usual);
}

void NoltaModel::deliver(const be::Receipt& receipt, const dal::Printout& printout)
{
    const MailOutcome mail = emailReceiptPdf(receipt, printout.text);
    if (mail.isMailed)
        return;
    const bool isParagon = EKasa::isParagon(receipt.receiptData->receiptType());
    if (!mail.failure.empty())  // The customer waits for a mail, and the operator may have a setting to mend.
        UiLocator::get()->asyncNotify(mail.failure + (isParagon ? "" : " Vytlačí sa na papier."_cp1250));
    if (isParagon)  // The customer already has the handwritten one.
        return;
    putOnPaper(receipt, printout);
}

void NoltaModel::putOnPaper(const be::Receipt& receipt, const dal::Printout& printout)
{
    const std::string setUp = printout.leadingCommands + printer().initSequence();
    if (!storeInChdu(chdu(), receipt, printout.text, setUp, config_.printer.test))
        throw printerNotReady(be::PrinterStatus::PrinterError);
    if (config_.billPrinterCopy)
        checkPrintedCopy();
}

void NoltaModel::processLocation2100(Bill& bill)
{
    be::Receipt& document = *bill.receipt;
    requirePrinter();  // Without one the job has not even been read.
    if (!document.location || !document.location->isComplete())
        throw FmException(errc::kInvalidData, "Údaje o polohe nie sú úplné"_cp1250);
    refuseWhileKeptRecordFails();
    checkDevice(document);
    completeKeptRecords();
    if (callbacks_.locationCallback)
        callbacks_.locationCallback(*document.location);
    registerNewDocument(bill);
    rememberDocument(document);
}

void NoltaModel::processDocument3100(Bill& bill)
{
    be::Receipt& document = *bill.receipt;
    requireReady(printer().status(nullptr));
    const be::FullInfo before = px3100LastDocument_ ? *px3100LastDocument_ : readPrinterInfo(true).record;
    removeInfoQueries(document, config_);
    // The printer may take what follows a command for a document of its own, so it is asked as after any document.
    const bool issuesDocument = document.sequence.isNumberedDocument() || document.documentBehindCommand;
    pending_.begin(*bill.loader, "", {}, issuesDocument ? before.billNumber : "");
    px3100LastDocument_.reset();
    printer().fiscal().printReceipt(document);

    const dal::PrinterInfo info = readPx3100Result(bill, before);
    if (info.record.errCode < 0)
        throw rejection(info.record.errCode, "Tlačiareň doklad odmietla."_cp1250);
    if (issuesDocument && isSameDocument(info.record, before)) {
        if (document.documentBehindCommand)  // The printer has answered the command, and dropped the rest.
            throw FmException(errc::kForbiddenSequence,
                              "Tlačiareň nevydala doklad, ktorý nasledoval za príkazom."_cp1250);
        // A job that is lost on the line raises nothing, and the printer then tells of the document before it.
        throw FmException(
            errc::kPrinterSilent,
            "Tlačiareň nepotvrdila prijatie dokladu. Posledný doklad v nej je "_cp1250 + before.billNumber);
    }
    bill.stands = true;
    setLastDocument(info);
    if (config_.billPrinterCopy && issuesDocument)
        checkPrintedCopy();
}

/// A printer that has the document and does not say no counts as having registered it.
dal::PrinterInfo NoltaModel::readPx3100Result(Bill& bill, const be::FullInfo& before)
{
    try {
        return readPrinterInfo(true);  // Whatever the settings say: only the lines hold the result code.
    } catch (const std::exception& error) {
        bill.stands = true;
        setLastDocument({.record = be::defaultFullInfo()});
        const std::string note = "Doklad nasledujúci po doklade "_cp1250 + before.billNumber +
                                 " bol odovzdaný tlačiarni, ale výsledok nie je známy. Overte ho."_cp1250;
        UiLocator::get()->asyncNotify(note);  // The error itself is shown only as a question.
        throw withNote(FmException(errc::kStateUnreadable, error.what()), note);
    }
}

}  // namespace nolta::qm3100::bll
