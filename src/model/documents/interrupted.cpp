#include "devices/chdu/handler.h"
#include "ekasa/client/client.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/documents/pending_marker.h"
#include "model/documents/preparation.h"
#include "model/documents/sale_record.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "platform/code_page.h"

namespace nolta::qm3100::bll {

void NoltaModel::reportInterruptedDocuments()
{
    settleInterruptedDocuments([this](const InterruptedDocument& document) {
        const std::string notice = settleInterruptedDocument(document);
        LogLocator::get()->log(errc::kUnexpected, notice);
        UiLocator::get()->notify(notice);
    });
}

/// Only a receipt that the CHDU holds can be vouched for. Of any other the operator must find out what became of it.
std::string NoltaModel::settleInterruptedDocument(const InterruptedDocument& document)
{
    if (document.number.empty() || document.job.empty() || config_.printer.test || !printer_ ||
        printerModel() != dal::PrinterModel::Px2100)
        return interruptionNotice(document.number);

    StandingDocument standing{.number = document.number};
    try {
        const PrinterUse use(*this);
        std::optional<IssuedDocument> issued = readIssuedDocument(chdu(), document.number);
        if (!issued || !issued->receipt.receiptData)
            return interruptionNotice(document.number);
        standing.uid = issued->isOffline ? "" : issued->receipt.ekasaResponse().id();
        Errors().attempt([&] {
            standing.sale = bookInterruptedSale(document.job, *issued) ? StandingDocument::Sale::BookedNow
                                                                       : StandingDocument::Sale::AlreadyBooked;
        });
        Errors().attempt([&] { standing.isPrinted = holdsPrintout(chdu(), document.number); });
    } catch (const std::exception& error) {
        logError(error);
        return interruptionNotice(document.number);
    }
    return interruptionNotice(standing);
}

/// The job is read again as at its first run, and takes the number, the dates and the codes that the CHDU holds.
/// Returns whether its sale was missing.
bool NoltaModel::bookInterruptedSale(const std::string& job, IssuedDocument& issued)
{
    const std::unique_ptr<be::Receipt> receipt = dal::BufferBillLoader(job).readReceipts(true);
    if (!receipt->receiptData)
        throw FmException(errc::kInvalidData,
                          "Uchovaná úloha dokladu "_cp1250 + issued.receipt.billNumber() + " nie je doklad");
    const dal::Tenders tenders = settleReceipt(*receipt, config_);
    const EKasa::ReceiptData& registered = *issued.receipt.receiptData;
    receipt->receiptData->setCreateDate(registered.createDate())
        .setIssueDate(registered.issueDate())
        .setOkp(registered.okp());
    refreshIdentity();
    stampReceipt(*receipt, registered.receiptNumber(), client_->requireIdentity().hasIcDph(), config_);
    receipt->request = std::move(issued.receipt.request);
    receipt->response = std::move(issued.receipt.response);

    const dal::TenderAmounts payments = convertReceipt(*receipt, tenders, parser_).tenderAmounts;
    try {
        return storeMissingSale(summaryService(), chdu().readInfo(false).serialNumber, *receipt, payments,
                                issued.isOffline);
    } catch (const std::exception& error) {
        throw FmException(errc::kUnexpected, std::string("Zapis predaja do db zlyhal\n") + error.what());
    }
}

}  // namespace nolta::qm3100::bll
