/*
 * Renders a receipt as a PDF in the mail folder and hands its path to the mailer with the
 * customer's address. The receipt number alone names the file, so writing and the later existence
 * check meet at one path, and a second rendering of a receipt replaces the first. A standard
 * exception thrown on the way ends in emailReceiptPdf, which turns it into a log entry and an
 * outcome that carries the text.
 */
#include <filesystem>

#include "ekasa/client/client.h"
#include "ekasa/client/receipt_header.h"
#include "ekasa/client/registration_result.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "intake/conversion/finishing.h"
#include "model/documents/printed_text.h"
#include "model/nolta_model.h"
#include "output/pdf/receipt_pdf.h"
#include "output/scripts.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::qm3100::bll {
namespace {

std::string receiptPdfPath(std::string_view number)
{
    return joinPath(dal::mailFolder(), std::string(number) + ".pdf");
}

}  // namespace

/// A failure is only logged, since the customer then gets the paper.
NoltaModel::MailOutcome NoltaModel::emailReceiptPdf(const be::Receipt& receipt, std::string_view printout)
{
    const std::string& address = receipt.receiptData->email();
    // The caller passes a receipt whose receiptData is set. With no address, or no registration by
    // eKasa, the outcome is empty: not mailed and no failure text, which tells it apart from an
    // attempt that failed.
    if (address.empty() || receipt.ekasaResponse().code() != EKasa::RegistrationResult::kRegistered)
        return {};
    try {
        const std::string path = writeReceiptPdf(receipt, printout);
        std::optional<std::string> failure =
            email_->send({.recipient = address, .documentNumber = receipt.billNumber(), .pdfPath = path});
        // send answers with a text when it fails and with nothing when it succeeds.
        return {.isMailed = !failure, .failure = std::move(failure).value_or("")};
    } catch (const std::exception& error) {
        const std::string failure =
            "Doklad "_cp1250 + receipt.billNumber() + " sa nepodarilo poslať e-mailom. "_cp1250 + error.what();
        LogLocator::get()->log(toFmException(error).code(), failure);
        return {.failure = failure};
    }
}

bool NoltaModel::hasReceiptPdf(std::string_view number)
{
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // present. The error code keeps a failed look from throwing.
    return std::filesystem::exists(
        std::filesystem::symlink_status(platform::nativePath(receiptPdfPath(number)), ignored));
}

std::string NoltaModel::writeReceiptPdf(const be::Receipt& receipt, std::string_view printout) const
{
    const std::string pdf = dal::renderReceiptPdf({.documentNumber = receipt.billNumber(),
                                                   .header = EKasa::receiptHeaderText(client_->requireIdentity()),
                                                   .printerText = std::string(dal::splitAtEkasaBlock(printout).head),
                                                   .uid = receipt.ekasaResponse().id(),
                                                   .okp = receipt.okp(),
                                                   .withQrCode = hasQrCode(receipt),
                                                   .lineWidth = config_.outWidth});
    std::string path = receiptPdfPath(receipt.billNumber());
    // The two calls report in opposite ways: ensureDirectory is true on success, replaceFile on
    // failure. The directory comes first, and without it no write is tried.
    if (!ensureDirectory(dal::mailFolder(), platform::Access::OwnerOnly) ||
        platform::replaceFile(path, pdf, platform::Access::OwnerOnly))
        throw dal::Streams::Error("Súbor '"_cp1250 + path + "' sa nedá zapísať."_cp1250);
    return path;
}

}  // namespace nolta::qm3100::bll
