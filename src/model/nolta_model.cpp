#include "model/nolta_model.h"

#include <algorithm>

#include "devices/link/printer.h"
#include "ekasa/client/client.h"
#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/crypto/providers.h"
#include "foundation/escape_codes.h"
#include "foundation/log.h"
#include "foundation/user_interface.h"
#include "intake/file_bill_loader.h"
#include "model/pos/answers.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "storage/summary_service.h"

namespace nolta::qm3100::bll {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdlePollInterval = 20ms;

void checkLibraries()
{
    const std::pair<const char*, bool> libraries[] = {
        {"iconv CP1250", platform::canConvert(platform::CodePage::Cp1250)},
        {"iconv CP852", platform::canConvert(platform::CodePage::Cp852)},
        {"OpenSSL default provider", OpenSSL::loadProviders()},
    };
    for (const auto& [name, isLoaded] : libraries) {
        if (!isLoaded)
            throw FmException(errc::kMissingLibrary, "Chyba knižnice '"_cp1250 + name + "'");
    }
}

}  // namespace

NoltaModel::NoltaModel(ModelCallbacks callbacks)
    : callbacks_(std::move(callbacks)), lifecycleHold_(std::in_place, intake_)
{
    checkLibraries();
    client_ = std::make_unique<EKasa::Client>();
    applyConfiguration();
    configureEkasaClient(false);
    platform::sleepFor(std::chrono::milliseconds(config_.appDelay));  // The job folder may not be there before.
    openListener();  // It takes nothing before start-up has settled what the last run left.
    try {
        openMessageChannel(config_.messages.idMessage);  // Last: from here on the main thread calls in.
    } catch (...) {
        intake_.close();  // While all that its listener may call still stands.
        throw;
    }
}

NoltaModel::~NoltaModel()
{
    beginClosing();
    platform::mainThread().join(worker_);
    endBill();
    intake_.close();
    channel_.reset();
}

void NoltaModel::answerQuestionsDuringStart()
{
    platform::mainThread().synchronize([this] {
        if (closing_ || !lifecycleHold_)
            return;
        // The new hold comes first, so that the listener never finds itself free to drop or deliver a job.
        BillIntake::Hold questionsPass(intake_, BillIntake::Meanwhile::LoneQuestions);
        lifecycleHold_.reset();
        lifecycleHold_.emplace(std::move(questionsPass));
        isRecordLeftAlone_ = true;
    });
}

void NoltaModel::endStartUp(bool deviceReady)
{
    platform::mainThread().synchronize([&] {
        setListening(deviceReady);
        if (closing_)
            return;
        lifecycleHold_.reset();
        isRecordLeftAlone_ = false;
    });
}

void NoltaModel::beginClosing()
{
    closing_ = true;
    idleTasks_.clear();
    isRecordLeftAlone_ = false;
    BillIntake::Hold closingHold(intake_);  // In place of one that lets questions through the start, if any.
    lifecycleHold_.reset();
    lifecycleHold_.emplace(std::move(closingHold));
}

bool NoltaModel::isBusy() const
{
    return lifecycleHold_ || bill_ || deviceLock_.isHeld();
}

void NoltaModel::whenIdle(platform::Task task)
{
    idleTasks_.push_back(std::move(task));
    if (idleTasks_.size() == 1)
        runIdleTasks();
}

void NoltaModel::runIdleTasks()
{
    if (idleTasks_.empty())
        return;
    if (isBusy()) {
        postToMain([this] { runIdleTasks(); }, kIdlePollInterval);
        return;
    }
    const platform::Task task = std::move(idleTasks_.front());
    idleTasks_.pop_front();
    postToMain([this] { runIdleTasks(); });  // The others must not depend on this one returning.
    task();
}

void NoltaModel::postToMain(platform::Task task, std::chrono::milliseconds delay)
{
    platform::mainThread().postAfter(delay, [lifetime = std::weak_ptr(lifetime_), task = std::move(task)] {
        if (!lifetime.expired())
            task();
    });
}

void NoltaModel::openListener()
{
    intake_.open(
        {.onBill = [this](auto loader) { onBill(std::move(loader)); },
         .onError = [this](const FmException& error) { onListenerError(error); },
         .onJobsDropped = [this](std::size_t /*count*/) { onJobsDropped(); },
         .answerWhileHalted = [this](std::string_view job, const std::vector<std::string>& passedOver,
                                     dal::OutOfTurn offered) { return answerWhileHalted(job, passedOver, offered); },
         .onJobsAbandoned = [this](const std::vector<std::string>& jobs) { onJobsAbandoned(jobs); }});
}

/// The questions for the last document are answered from its record. Any other question would need the printer, or
/// change something, so a till that takes nothing gives it NAK at once: a POS that waits for its answer must not wait
/// for such a till. The record of the last document says why. Jobs that give no answer wait for their turn, as does
/// every other job of a till that is about to take one.
dal::HaltedAnswer NoltaModel::answerWhileHalted(std::string_view job, const std::vector<std::string>& passedOver,
                                                dal::OutOfTurn offered)
{
    using Kind = dal::HaltedAnswer::Kind;
    // A bill or a start is changing the record, and so may whoever else has the printer, but for work that is known
    // to leave the record alone.
    if (bill_ || ((lifecycleHold_ || deviceLock_.isHeld()) && !isRecordLeftAlone_))
        return {.kind = Kind::AskAgain};
    std::unique_ptr<be::Receipt> query;
    try {
        query = dal::BufferBillLoader(std::string(job)).readReceipts(printerModel() == dal::PrinterModel::Px2100);
    } catch (const std::exception&) {
        return {};
    }
    const dal::JobSequence& command = query->sequence;
    const bool asksForLastDocument = command.code() == kEscI || command.code() == kEscBang + 'I';
    if (query->kind() != be::JobKind::Command || !(asksForLastDocument || command.isReplyCommand()))
        return {};
    if (offered == dal::OutOfTurn::LoneQuestions && !(asksForLastDocument && passedOver.empty()))
        return {};
    onJobsAbandoned(passedOver);
    if (asksForLastDocument)
        return {.kind = Kind::Answered, .text = shapedAnswer(command, carryOutCommand(*query))};
    LogLocator::get()->log(errc::kTcpListener, "TCP-IP LISTENER: Na ESC "_cp1250 + command.code().substr(1) +
                                                   " sa odpovedalo NAK. Úlohy sa teraz neprijímajú."_cp1250);
    return {.kind = Kind::Answered, .text = verdict(false)};
}

/// A POS whose document was dropped must not take the one before it for its own. A failure says more as it stands.
void NoltaModel::onJobsAbandoned(const std::vector<std::string>& jobs)
{
    const auto isDocument = [this](const std::string& job) {
        try {
            return dal::BufferBillLoader(job).readReceipts(printerModel() == dal::PrinterModel::Px2100)->kind() !=
                   be::JobKind::Command;
        } catch (const std::exception&) {
            return true;  // The POS may take a job too faulty to be read for a document.
        }
    };
    if (!lastDocumentFailed_ && std::ranges::any_of(jobs, isDocument))
        onJobsDropped();
}

/// A POS whose job has gone with the old listener must not take the document before it for its own.
void NoltaModel::onJobsDropped()
{
    setLastDocumentFailed(errc::kTcpListener);
    Errors errors;
    errors.attempt([this] { writeInfoFiles(); });
    if (callbacks_.infoCallback)
        errors.attempt([this] { callbacks_.infoCallback(lastDocument_); });
}

/// The listener's errors end the program, which must not happen in the middle of a bill.
void NoltaModel::onListenerError(const FmException& error)
{
    const FmException fatal(errc::kTerminateFile, error.what());
    logError(fatal);
    whenIdle([fatal] { UiLocator::get()->error(fatal); });
}

void NoltaModel::applyConfiguration()
{
    parser_.applyConfiguration(config_);
}

/// The windows read the record without a lock, so it is changed on their thread.
void NoltaModel::changeConfiguration(const platform::Task& change)
{
    platform::mainThread().synchronize(change);
    applyConfiguration();
}

}  // namespace nolta::qm3100::bll
