#include <exception>
#include <thread>

#include "devices/chdu/handler.h"
#include "devices/fiscal/fiscal_2100.h"
#include "devices/fiscal/fiscal_3100.h"
#include "foundation/paths.h"
#include "foundation/user_interface.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "model/refusals.h"
#include "output/status_files.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/main_thread.h"

namespace nolta::qm3100::bll {
namespace {

using namespace std::chrono_literals;
using be::PrinterStatus;

/// A serial server takes no new connection at once.
constexpr auto kPauseBeforeReopening = 250ms;

/// Turns a failure of the link into its status.
PrinterStatus statusOf(const auto& check)
{
    try {
        return check();
    } catch (const FmException& error) {
        logError(error);
        return PrinterStatus::CommunicationError;
    }
}

void checkFolderAccess(const Configuration& config)
{
    dal::Streams::checkFolderAccess(config.paths.infoPath);
    if (config.listenerType == ListenerType::Folder)
        dal::Streams::checkFolderAccess(getDirectory(config.paths.inputPath));
}

}  // namespace

void NoltaModel::requirePrinter() const
{
    if (!printer_)
        throw FmException(errc::kNoPrinter, "Printer not initialized");
}

dal::IPrinter& NoltaModel::printer()
{
    requirePrinter();
    return *printer_;
}

CHDU::IHandler& NoltaModel::chdu()
{
    return printer().chdu();
}

dal::Fiscal2100& NoltaModel::fiscal2100()
{
    return dynamic_cast<dal::Fiscal2100&>(printer().fiscal());
}

dal::Fiscal3100& NoltaModel::fiscal3100()
{
    return dynamic_cast<dal::Fiscal3100&>(printer().fiscal());
}

PrinterStatus NoltaModel::openPrinter()
{
    chduRecords_ = {};
    const std::unique_ptr<PrinterConfig> settings = config_.printerConfig();
    if (!settings)
        return PrinterStatus::NotConfigured;

    dropPrinter();
    printer_ = dal::makePrinter(settings.get(), silenceWatch_);
    printer_->requestCallback = [this](dal::PrinterRequest request) { onPrinterRequest(request); };
    printerModel_ = printer_->getModel();
    return printer_->fiscalState();
}

void NoltaModel::dropPrinter()
{
    printerModel_ = dal::PrinterModel::Unknown;
    px3100LastDocument_.reset();
    printer_.reset();
}

void NoltaModel::releaseLink()
{
    if (printer_ && config_.printer.releaseSocket)
        printer_->disconnect();
}

PrinterStatus NoltaModel::connectPrinter()
{
    if (config_.accessControl)
        checkFolderAccess(config_);

    const std::lock_guard lock(deviceLock_);
    PrinterStatus status = openPrinter();
    const PrinterUse use(*this);
    if (status != PrinterStatus::Ready && printer_)
        status = printer_->status(nullptr);
    if (status != PrinterStatus::Ready)
        return status;

    const be::FullInfo record = getPrinterInfo(true, true);
    if (callbacks_.infoCallback)
        callbacks_.infoCallback(record);
    return status;
}

NoltaModel::OneSilence::OneSilence(NoltaModel& model)
    : model_(model), lock_(model.deviceLock_), isOwn_(model.silenceWatch_ == nullptr)
{
    if (!isOwn_)
        return;  // Within another, whose silence counts here too.
    model_.silenceWatch_ = &watch_;
    if (model_.printer_)
        model_.printer_->chdu().watchSilence(&watch_);
}

NoltaModel::OneSilence::~OneSilence()
{
    if (!isOwn_)
        return;
    model_.silenceWatch_ = nullptr;
    if (model_.printer_)
        model_.printer_->chdu().watchSilence(nullptr);
}

void NoltaModel::answeringMeanwhile(const std::function<void()>& work)
{
    // Delivered now, a job would start a bill under the work.
    const BillIntake::Hold hold(intake_, BillIntake::Meanwhile::LoneQuestions);
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    isRecordLeftAlone_ = true;  // Read only by calls that the join serves.
    platform::mainThread().join(worker);
    isRecordLeftAlone_ = false;
    if (failure)
        std::rethrow_exception(failure);
}

void NoltaModel::reconnectPrinter()
{
    const std::lock_guard lock(deviceLock_);
    const PrinterStatus status = openPrinter();
    releaseLink();
    if (status != PrinterStatus::Ready)
        throw printerBusy();
}

void NoltaModel::disconnectPrinter()
{
    const std::lock_guard lock(deviceLock_);
    if (printer_)
        printer_->disconnect();
}

PrinterStatus NoltaModel::checkPrinter()
{
    const PrinterUse use(*this);
    if (!printer_)
        return PrinterStatus::NotConfigured;
    return statusOf([this] {
        const PrinterStatus status = printer_->fiscal().checkState();
        if (status == PrinterStatus::Ready && printerModel() == dal::PrinterModel::Px2100) {
            chdu().writeBT(printer_->initSequence());
            if (chdu().identityChanged())
                resetChduIdentity();
        }
        return status;
    });
}

PrinterStatus NoltaModel::printerStatus()
{
    const std::lock_guard lock(deviceLock_);
    return printer_ ? printer_->fiscalState() : PrinterStatus::NotConfigured;
}

PrinterStatus NoltaModel::testPrinterConfig(const PrinterConfig* settings)
{
    if (!settings)
        return PrinterStatus::NotConfigured;
    const std::lock_guard lock(deviceLock_);
    if (printer_ && printer_->config() == *settings)
        return checkPrinter();

    const bool sharesDevice = printer_ && printer_->config().sameTarget(*settings);
    if (sharesDevice)
        printer_->disconnect();
    const PrinterStatus status = statusOf([&] {
        const auto trial = dal::makePrinter(settings);
        return trial ? trial->fiscalState() : PrinterStatus::NotConfigured;
    });
    if (sharesDevice)
        resumeLink();
    return status;
}

void NoltaModel::resumeLink()
{
    try {
        printer_->connect();
        printer_->fiscal().afterConnect();
    } catch (const FmException& error) {
        logError(error);
    }
    releaseLink();
}

bool NoltaModel::reloadConfiguration()
{
    const BillIntake::Hold hold = pauseIntake();
    platform::mainThread().waitUntil([this] { return !workerRunning_; });
    setListening(false);
    const bool saved = config_.save();

    Errors errors;
    {
        const std::lock_guard lock(deviceLock_);
        applyConfiguration();
        configureEkasaClient(false);
        errors.attempt([this] { reopenPrinterIfNeeded(); });
        releaseLink();
        errors.attempt([this] { openListener(); });
        email_ = dal::createEmail(config_.email);
        errors.attempt([this] { openSummaryService(); });
    }
    errors.attempt([this] { openMessageChannel(config_.messages.idMessage); });
    errors.report(*UiLocator::get());
    setListening(false);  // The report of an error may have switched it on.
    return saved;
}

void NoltaModel::reopenPrinterIfNeeded()
{
    const std::unique_ptr<PrinterConfig> settings = config_.printerConfig();
    if (printer_ && settings && printer_->config() == *settings) {
        printer_->config().assignCommon(*settings);  // The drawer and the sequences need no new connection.
        if (checkPrinter() == PrinterStatus::Ready)
            return;
    }
    dropPrinter();
    platform::sleepFor(kPauseBeforeReopening);
    openPrinter();
}

}  // namespace nolta::qm3100::bll
