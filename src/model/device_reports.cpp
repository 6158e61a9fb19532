#include "devices/chdu/handler.h"
#include "ekasa/client/client.h"
#include "ekasa/client/crypto/pkcs12.h"
#include "model/nolta_model.h"
#include "model/pos/status_documents.h"

// Reports are a courtesy to the service organisation. No failure here may reach the operator or the POS.

namespace nolta::qm3100::bll {

void NoltaModel::reportStatus()
{
    sendDeviceReport(dal::ReportKind::Status);
}

void NoltaModel::reportCustomer()
{
    if (std::future<bool> taken = sendDeviceReport(dal::ReportKind::Customer); taken.valid() && taken.get())
        changeConfiguration([this] { config_.rdm.customerReported = true; });
}

/// The caller holds the printer, whose CHDU signs. The future is not valid when there is nothing to post.
std::future<bool> NoltaModel::sendDeviceReport(dal::ReportKind kind)
{
    if (!dal::reportsEnabled(config_.rdm) || printerModel() != dal::PrinterModel::Px2100)
        return {};
    try {
        if (!keyStore_)
            loadChduCertificate();
        std::string request =
            buildDeviceReportJson(kind, getChduInfo(), client_->requireIdentity(), keyStore_->notAfter(), config_);
        std::string signature = chdu().sign(request);
        if (signature.empty())
            throw FmException(errc::kPrinterSilent, "The CHDU did not sign the device report");
        return reporter_.post({kind, std::move(request), std::move(signature)}, config_);
    } catch (const std::exception& error) {
        logError(error);
        return {};
    }
}

}  // namespace nolta::qm3100::bll
