#include "ekasa/client/registration_result.h"
#include "foundation/user_interface.h"
#include "intake/file_bill_loader.h"
#include "model/jobs/operator_jobs.h"
#include "model/nolta_model.h"
#include "model/pos/requests.h"
#include "model/printer_use.h"
#include "output/status_files.h"
#include "platform/code_page.h"

namespace nolta::qm3100::bll {
namespace {

namespace Streams = dal::Streams;

constexpr int kResendsAfterBill = 10;

/// What the debug and the error file keep of a job: every document that a POS sends in practice, whole, but not the
/// blanks or fill around a large one, which would swell both files by up to the size of a job each time.
constexpr std::size_t kMostCopiedBytes = 64 * 1024;

/// A job that outgrew the limit arrived only in part, so of its size only a least one is known.
std::string copyOf(const dal::IBillLoader& bill)
{
    const std::string& job = bill.data();
    const std::size_t leftOut =
        (job.size() > kMostCopiedBytes ? job.size() - kMostCopiedBytes : 0) + bill.bytesLeftOut();
    if (leftOut == 0)
        return job;
    return job.substr(0, kMostCopiedBytes) + "\r\n[ďalších "_cp1250 + (bill.bytesLeftOut() > 0 ? "najmenej " : "") +
           std::to_string(leftOut) + " bajtov úlohy sa nezapísalo]"_cp1250;
}

void keepCopies(const dal::IBillLoader& bill, const Configuration& config)
{
    if (config.debug)
        Streams::appendToDebugFile(copyOf(bill));
    if (config.billCopy)
        Streams::appendToJournal(bill.data());  // The shop's own journal of its jobs, which it asked for whole.
}

/// Returns false when a job file that should be gone is still there.
bool finishJobFile(const Bill& bill, const Configuration& config)
{
    auto* file = dynamic_cast<dal::FileBillLoader*>(bill.loader.get());
    if (!file || !file->hasData())
        return true;
    if (bill.stands && bill.origin == Bill::Origin::PosMessage && !config.billRelease) {
        file->closeFile();
        return true;
    }
    file->setFailed(!bill.stands);
    return file->finishBillFile(config.deleteControl);
}

bool hasReachedServer(const Bill& bill)
{
    return bill.stands && bill.receipt->ekasaResponse().code() == EKasa::RegistrationResult::kRegistered;
}

}  // namespace

void NoltaModel::onBill(std::unique_ptr<dal::IBillLoader> loader)
{
    if (isAccepting())
        startBill({.loader = std::move(loader), .origin = Bill::Origin::Listener});
}

bool NoltaModel::submitPrintJob(std::string job, std::function<void(bool stands)> onEnd)
{
    if (isBusy() || intake_.isHeld() || !intake_.isListening())
        return false;
    startBill({.loader = std::make_unique<dal::BufferBillLoader>(std::move(job)),
               .origin = Bill::Origin::Operator,
               .onEnd = std::move(onEnd)});
    return true;
}

bool NoltaModel::buildLocationBill(const EKasa::Location& location)
{
    return submitPrintJob(locationJob(location));
}

void NoltaModel::startBill(Bill bill)
{
    billHold_.emplace(intake_);
    bill_ = std::move(bill);
    workerRunning_ = true;
    worker_ = std::thread([this] {
        billTask(*bill_);
        workerRunning_ = false;
        postToMain([this] { endBill(); });
    });
}

void NoltaModel::billTask(Bill& bill)
{
    UiLocator::get()->start();
    processBill(bill);
}

void NoltaModel::processBill(Bill& bill)
{
    const std::lock_guard lock(deviceLock_);
    const struct EndOfBill {
        std::optional<OneSilence>& recordSilence;
        ~EndOfBill() { recordSilence.reset(); }
    } endOfBill{recordSilence_};
    lastBillText_ = copyOf(*bill.loader);  // For the error file.
    keepCopies(*bill.loader, config_);

    std::optional<PrinterUse> use;
    bill.errors.attempt([&] {
        bill.receipt = bill.loader->readReceipts(printerModel() == dal::PrinterModel::Px2100);
        use.emplace(*this);
        if (bill.isDocument())
            processDocument(bill);
        else
            bill.answer = processCommandBill(*bill.receipt);
        bill.stands = true;
    });
    if (!bill.receipt)
        bill.receipt = bill.loader->commandBehindRefusedFront(printerModel() == dal::PrinterModel::Px2100);
    concludeBill(bill);

    if (hasReachedServer(bill) && !lastDocumentUnrecorded_)  // A CHDU that refuses records would refuse theirs.
        bill.errors.attempt([this] { sendOfflineBatch(kResendsAfterBill); });
    if (bill.stands && bill.receipt->receiptData) {
        reportStatus();
        bill.errors.attempt([&] { bill.warning = checkCertificate(true); });
    }
}

void NoltaModel::processDocument(Bill& bill)
{
    if (config_.deleteInfo)
        Streams::removeInfoFiles();
    if (printerModel() == dal::PrinterModel::Px3100)
        processDocument3100(bill);
    else if (bill.receipt->kind() == be::JobKind::Location)
        processLocation2100(bill);
    else
        processReceipt2100(bill);
}

/// The POS takes the job file's disappearance as the sign to read the status files, so they come first.
void NoltaModel::concludeBill(Bill& bill)
{
    if (!bill.stands)
        Streams::appendToErrorFile(bill.failure(), lastBillText_);
    if (bill.isDocument())
        publishResult(bill);
    else if (bill.receipt)
        deliverAnswer(bill);

    bill.errors.attempt([&] {
        const bool isJobGone = finishJobFile(bill, config_);
        if (bill.isDocument())
            pending_.finish(*bill.loader, isJobGone);
        if (!isJobGone) {
            auto& file = dynamic_cast<dal::FileBillLoader&>(*bill.loader);
            throw withNote(FmException(errc::kUnexpected, "Súbor úlohy sa nedá odstrániť."_cp1250),
                           "Úloha je ukončená. Odstráňte jej súbor ručne: "_cp1250 + file.path());
        }
    });
}

void NoltaModel::publishResult(Bill& bill)
{
    if (!bill.stands)
        setLastDocumentFailed(bill.failure().code());
    // The job file goes only after the record, so a kill may leave it waiting with the marker lost. The record then
    // tells the start that the file is done.
    const auto* file = dynamic_cast<const dal::FileBillLoader*>(bill.loader.get());
    lastDocumentJob_ = file && file->hasData() ? fingerprint(*file) : "";
    bill.errors.attempt([this] { writeInfoFiles(); });
    lastDocumentJob_.clear();
    if (callbacks_.infoCallback)
        bill.errors.attempt([this] { callbacks_.infoCallback(lastDocument_); });
}

/// One step on the main thread, so that a POS which has its answer never finds the model still busy.
void NoltaModel::endBill()
{
    if (!bill_)
        return;
    if (worker_.joinable())
        worker_.join();
    if (bill_->origin == Bill::Origin::PosMessage)
        answer(bill_->resultWindow, {pos::kTakeBill, bill_->stands ? pos::kBillDone : bill_->failure().code()});
    Bill bill = std::move(*bill_);
    bill_.reset();
    tellOperator(bill);
    UiLocator::get()->end();
    if (bill.onEnd)
        bill.onEnd(bill.stands);
    runIdleTasks();
}

/// Only once the bill has ended, so that the POS, which has its answer already, may ask for it again while the
/// operator reads. Nothing else is taken until the operator has seen it all, and the user interface decides whether to
/// go on after an error. Releases the bill's hold of the intake.
void NoltaModel::tellOperator(const Bill& bill)
{
    std::optional<BillIntake::Hold> operatorReads;
    if (!bill.errors.empty() || !bill.warning.empty())
        operatorReads.emplace(intake_, BillIntake::Meanwhile::AllItCan);
    if (!bill.errors.empty())
        setListening(false);
    billHold_.reset();
    UserInterface& ui = *UiLocator::get();
    if (!bill.warning.empty())
        ui.notify(bill.warning);
    bill.errors.report(ui);
}

void NoltaModel::writeErrorFile(const FmException& error)
{
    setListening(false);
    const std::lock_guard lock(deviceLock_);
    Streams::appendToErrorFile(error, lastBillText_);
}

}  // namespace nolta::qm3100::bll
