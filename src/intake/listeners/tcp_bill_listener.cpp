#include "intake/listeners/tcp_bill_listener.h"

#include <algorithm>
#include <system_error>
#include <tuple>
#include <utility>

#include <fmt/core.h>

#include "foundation/constants.h"
#include "foundation/errors.h"
#include "foundation/log.h"
#include "platform/code_page.h"
#include "platform/main_thread.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::chrono_literals;

constexpr short kListenerError = errc::kTcpListener;
const std::string kErrorPrefix = "TCP-IP LISTENER: ";

// POS programs expect these without a line end.
constexpr std::string_view kWelcome = "RK3100 1";
constexpr std::string_view kBusy = "RK3100 -1";

constexpr auto kIdlePause = 25ms;
constexpr auto kMaxGapInJob = 500ms;
/// A sender that hangs up sooner after its job has arrived has merely said all it had to say; one that hangs up later
/// has given up waiting for it.
constexpr auto kHangUpAfterSending = 500ms;
/// Each waiting job may hold a socket open. Beyond this many, the senders have to wait.
constexpr std::size_t kMaxWaitingJobs = 100;

void closeClient(platform::TcpPeer& peer, std::string_view lastWords)
{
    peer.send(lastWords);
    peer.disconnect();
}

}  // namespace

TcpBillListener::TcpBillListener(TcpListenerConfig config, bool welcome, BillCallbacks callbacks)
    : config_(std::move(config)), welcome_(welcome), callbacks_(std::move(callbacks))
{}

TcpBillListener::~TcpBillListener()
{
    std::ignore = closeAndCountJobs();
}

void TcpBillListener::close()
{
    if (const std::size_t count = closeAndCountJobs(); count > 0 && callbacks_.onJobsDropped)
        callbacks_.onJobsDropped(count);
}

/// Counts what has arrived by now as well, since its sender cannot tell it from what was read. Only the first call
/// finds any.
std::size_t TcpBillListener::closeAndCountJobs()
{
    closing_ = true;
    platform::mainThread().join(thread_);
    std::size_t count = std::exchange(jobs_, {}).size();
    if (client_) {
        std::size_t read = 0;  // A sender that never stops must not hold the closing up.
        for (std::string bytes = client_->receive(); !bytes.empty() && read < JobFramer::kMaxJobSize;
             bytes = client_->receive()) {
            read += bytes.size();
            count += framer_.feed(bytes).size();
        }
        client_.reset();
    }
    {
        const std::lock_guard lock(mutex_);
        replyTo_.reset();  // So that its sender, too, learns that nobody will answer.
    }
    if (framer_.pending() == JobFramer::Pending::Job)
        ++count;
    framer_.restart();
    if (count > 0)
        LogLocator::get()->log(
            kListenerError,
            fmt::format(fmt::runtime("{}Pri zatvorení zostali nespracované úlohy: {}."_cp1250), kErrorPrefix, count));
    return count;
}

std::unique_ptr<IBillLoader> TcpBillListener::nextLoader()
{
    if (jobRefusal_)
        return std::make_unique<RefusedBillLoader>(jobBuffer_, *jobRefusal_, jobLeftOut_);
    return std::make_unique<BufferBillLoader>(jobBuffer_);
}

void TcpBillListener::reply(std::string_view text)
{
    std::unique_lock lock(mutex_);
    const Peer peer = replyTo_;
    lock.unlock();
    if (peer)
        peer->send(text);
}

void TcpBillListener::start()
{
    const std::lock_guard lock(mutex_);
    if (!server_) {
        openServer();
        thread_ = std::thread(&TcpBillListener::serve, this);
    }
    offer(OutOfTurn::None);
    active_ = true;
}

void TcpBillListener::stop()
{
    active_ = false;
    offer(OutOfTurn::None);
}

void TcpBillListener::halt()
{
    active_ = false;
    offer(OutOfTurn::Any);
}

void TcpBillListener::pause()
{
    active_ = false;
    offer(OutOfTurn::LoneQuestions);
}

void TcpBillListener::offer(OutOfTurn jobs)
{
    if (offered_.exchange(jobs) != jobs)
        ++offerChanges_;
}

bool TcpBillListener::shouldOutlast(const Configuration& settings) const
{
    const auto used = [](const TcpListenerConfig& tcp) {
        return std::tie(tcp.port, tcp.disconnectTime, tcp.filtering, tcp.peers);
    };
    return settings.listenerType == ListenerType::Tcp && settings.tcpWelcomeMsg == welcome_ &&
           used(settings.tcpListener) == used(config_);
}

std::uint16_t TcpBillListener::port() const
{
    const std::lock_guard lock(mutex_);
    return server_ ? server_->port() : 0;
}

void TcpBillListener::openServer()
try {
    server_ = std::make_unique<platform::TcpServer>(static_cast<std::uint16_t>(config_.port));
} catch (const std::system_error& error) {
    if (error.code() == std::errc::address_in_use)
        throw FmException(kListenerError, fmt::format("Port {}", config_.port) + " je obsadený inou aplikáciou"_cp1250);
    throw FmException(kListenerError, kErrorPrefix + error.what());
}

void TcpBillListener::serve()
{
    while (!closing_) {
        try {
            onExecute();
        } catch (const std::exception& error) {
            LogLocator::get()->log(kListenerError, std::string("TCP-LISTENER ") + error.what());
            std::this_thread::sleep_for(1s);  // A lasting failure must not flood the log.
        }
    }
}

void TcpBillListener::onExecute()
{
    // Without room for more jobs the client's bytes wait unread, and must not end each wait at once.
    const bool hasRoom = hasRoomForJobs();
    server_->wait(hasRoom ? client_.get() : nullptr, active_ && !jobs_.empty() ? 0ms : kIdlePause);
    const Peer newcomer = server_->accept();
    lookAtClient();
    readJobs();  // Tells whether the newcomer's predecessor has hung up.
    if (newcomer)
        onConnect(newcomer);
    if (hasRoom)
        watchClient();
    else
        gapStart_ = platform::now();  // A pause in what the listener leaves unread is none of the sender's.
    releaseAnsweredPeer();
    serveWhileHalted();
    if (active_ && !jobs_.empty() && !platform::mainThread().synchronize([this] { deliverJob(); }))
        stop();
}

void TcpBillListener::onConnect(const Peer& peer)
{
    if (!isAllowed(peer->address())) {
        closeClient(*peer, kListenerAccessDenied);
    } else if (client_) {
        closeClient(*peer, welcome_ ? kBusy : "");
    } else {
        client_ = peer;
        watch_ = {};
        lastActivity_ = platform::now();
        releaseAnsweredPeer();
        peer->send(welcome_ ? kWelcome : "");
    }
}

bool TcpBillListener::isAllowed(const std::string& address) const
{
    const auto entry = config_.peers.find(address);
    return entry != config_.peers.end() ? entry->second : !config_.filtering;
}

/// Looks at the client in every round, whether or not there is room to read it: a sender that hangs up is judged by
/// when it hung up and when its jobs came, not by when the waiting jobs let the listener read on.
void TcpBillListener::lookAtClient()
{
    if (!client_ || watch_.hungUpAt)
        return;  // Nothing arrives after a hang-up.
    const platform::TimePoint now = platform::now();
    if (const std::size_t unread = client_->unreadBytes(); unread > watch_.unread) {
        watch_.unread = unread;
        watch_.unreadSince = now;
    }
    if (client_->hasHungUp()) {
        watch_.hungUpAt = now;
        markGivenUpJobs();  // The first of them may be delivered before the listener reads on.
    }
}

/// The latest time at which the bytes just received can have arrived. Those that waited unread came by the look that
/// first saw the newest of them; any more came since the last look.
platform::TimePoint TcpBillListener::arrivalOf(std::size_t received)
{
    if (received > watch_.unread) {
        watch_.unread = 0;
        return platform::now();
    }
    watch_.unread -= received;
    return watch_.unreadSince;
}

void TcpBillListener::readJobs()
{
    while (client_ && hasRoomForJobs() && !closing_) {
        const std::string bytes = client_->receive();
        if (bytes.empty())
            break;
        lastActivity_ = gapStart_ = platform::now();
        const platform::TimePoint arrived = arrivalOf(bytes.size());
        for (JobFramer::Job& job : framer_.feed(bytes)) {
            if (job.oversized)
                refuseJob(std::move(job.bytes), kListenerError,
                          fmt::format(fmt::runtime("{}Úloha je väčšia ako {} bajtov, preto sa zahodila."_cp1250),
                                      kErrorPrefix, JobFramer::kMaxJobSize),
                          JobFramer::kOversizedJobLeftOut);
            else
                jobs_.push_back({.sender = client_, .bytes = std::move(job.bytes), .arrived = arrived});
        }
    }
    if (client_ && client_->hasEnded()) {
        markGivenUpJobs();
        endUnfinishedJob(errc::kUnexpected, "Spojenie sa skončilo pred koncom úlohy <ESC>e."_cp1250);
        client_.reset();
    }
}

bool TcpBillListener::hasRoomForJobs() const
{
    std::size_t size = 0;
    for (const Job& job : jobs_)
        size += job.bytes.size();
    return jobs_.size() < kMaxWaitingJobs && size < JobFramer::kMaxJobSize;
}

void TcpBillListener::watchClient()
{
    const auto now = platform::now();
    // A job's pauses count only once it is the job's turn. The rest of a dropped job ends at its first pause, whatever
    // waits, so that the job after it is not lost with it.
    const JobFramer::Pending pending = framer_.pending();
    if (pending == JobFramer::Pending::Nothing || (pending == JobFramer::Pending::Job && (!active_ || !jobs_.empty())))
        gapStart_ = now;
    if (now - gapStart_ > kMaxGapInJob)
        endUnfinishedJob(
            kListenerError,
            kErrorPrefix + "Úloha neprišla celá: pred jej koncom <ESC>e bola pauza dlhšia ako pol sekundy."_cp1250);

    const std::chrono::seconds limit(config_.disconnectTime);
    if (client_ && limit > 0s && now - lastActivity_ > limit)
        closeClient(*client_, kListenerIdleDisconnect);
}

void TcpBillListener::endUnfinishedJob(short code, const std::string& reason)
{
    const bool hasBegun = framer_.pending() == JobFramer::Pending::Job;
    std::string bytes = framer_.restart();
    if (hasBegun)
        refuseJob(std::move(bytes), code, reason);
}

/// The model refuses it in its turn, which also tells the POS, through its record of the last document, that this job
/// has failed.
void TcpBillListener::refuseJob(std::string bytes, short code, const std::string& reason, std::size_t leftOut)
{
    jobs_.push_back(
        {.sender = client_, .bytes = std::move(bytes), .refusal = FmException(code, reason), .leftOut = leftOut});
}

/// The client has hung up. What it sent more than a moment before has waited for its turn until it gave up.
void TcpBillListener::markGivenUpJobs()
{
    const platform::TimePoint hungUp = watch_.hungUpAt.value_or(platform::now());
    for (Job& job : jobs_) {
        if (job.sender == client_ && !job.refusal && hungUp - job.arrived > kHangUpAfterSending)
            job.isGivenUp = true;
    }
}

void TcpBillListener::deliverJob()
{
    // The listener may have been stopped while this call waited for the main thread; the job then keeps its place.
    if (closing_ || !active_)
        return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (dropGivenUpJob(job))
        return;
    examined_ = 0;
    lastActivity_ = gapStart_ = platform::now();
    if (!callbacks_.onBill)
        return;

    active_ = false;
    jobBuffer_ = std::move(job.bytes);
    jobRefusal_ = std::move(job.refusal);
    jobLeftOut_ = job.leftOut;
    {
        const std::lock_guard lock(mutex_);
        replyTo_ = std::move(job.sender);
    }
    callbacks_.onBill(nextLoader());
}

/// Returns whether the job was dropped. The POS's record of the last document then says that its job failed.
bool TcpBillListener::dropGivenUpJob(Job& job)
{
    if (!job.isGivenUp)
        return false;
    LogLocator::get()->log(kListenerError, kErrorPrefix +
                                               "Úloha sa zahodila: jej odosielateľ sa odpojil, kým čakala na "
                                               "svoj rad."_cp1250);
    if (callbacks_.onJobsAbandoned)
        callbacks_.onJobsAbandoned({std::move(job.bytes)});
    return true;
}

/// A POS that asks for its last document while nothing is taken learns why at once, rather than giving up. What it
/// sent before the question is dropped, since the answer tells it that none of that was done.
void TcpBillListener::serveWhileHalted()
{
    const OutOfTurn offered = offered_;
    if (const unsigned changes = offerChanges_; changes != examinedUnder_) {
        examinedUnder_ = changes;
        examined_ = 0;
    }
    if (offered == OutOfTurn::None)
        return;
    // A job that the model cannot judge now keeps its place, and so does every one behind it, until the next round.
    while (examined_ < jobs_.size() && !closing_) {
        const HaltedAnswer::Kind outcome = answerOutOfTurn(examined_, offered);
        if (outcome == HaltedAnswer::Kind::AskAgain)
            break;
        if (outcome == HaltedAnswer::Kind::WaitsItsTurn)
            ++examined_;
    }
    if (offered == OutOfTurn::Any)
        dropAbandonedJobs();
}

/// A job that is answered is gone, with those of its sender before it.
HaltedAnswer::Kind TcpBillListener::answerOutOfTurn(std::size_t index, OutOfTurn offered)
{
    const Job& job = jobs_[index];
    if (job.refusal || !callbacks_.answerWhileHalted)
        return HaltedAnswer::Kind::WaitsItsTurn;
    std::vector<std::string> passedOver;
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
        if (jobs_[earlier].sender == job.sender)
            passedOver.push_back(jobs_[earlier].bytes);
    }
    if (offered == OutOfTurn::LoneQuestions && !passedOver.empty())
        return HaltedAnswer::Kind::WaitsItsTurn;
    HaltedAnswer answer{.kind = HaltedAnswer::Kind::AskAgain};
    platform::mainThread().synchronize([&] {
        if (offered_ == offered)  // The model may have started taking jobs while this call waited.
            answer = callbacks_.answerWhileHalted(job.bytes, passedOver, offered);
    });
    if (answer.kind != HaltedAnswer::Kind::Answered)
        return answer.kind;
    const Peer sender = job.sender;
    sender->send(answer.text);
    std::deque<Job> left;
    for (std::size_t other = 0; other < jobs_.size(); ++other) {
        if (other > index || (other < index && jobs_[other].sender != sender))
            left.push_back(std::move(jobs_[other]));
    }
    jobs_ = std::move(left);
    examined_ = index - passedOver.size();
    if (!passedOver.empty())
        LogLocator::get()->log(kListenerError,
                               fmt::format(fmt::runtime("{}Zahodené úlohy: {}. Ich odosielateľ sa opýtal na posledný "
                                                        "doklad, kým sa úlohy neprijímali."_cp1250),
                                           kErrorPrefix, passedOver.size()));
    return HaltedAnswer::Kind::Answered;
}

void TcpBillListener::dropAbandonedJobs()
{
    std::vector<std::string> abandoned;
    for (auto job = jobs_.begin(); job != jobs_.end();) {
        if (job->refusal || !job->sender->hasHungUp()) {
            ++job;
            continue;
        }
        abandoned.push_back(std::move(job->bytes));
        if (static_cast<std::size_t>(job - jobs_.begin()) < examined_)
            --examined_;
        job = jobs_.erase(job);
    }
    if (abandoned.empty())
        return;
    LogLocator::get()->log(kListenerError,
                           fmt::format(fmt::runtime("{}Zahodené úlohy: {}. Ich odosielateľ sa odpojil skôr, než "
                                                    "prišli na rad."_cp1250),
                                       kErrorPrefix, abandoned.size()));
    if (callbacks_.onJobsAbandoned)
        platform::mainThread().synchronize([&] { callbacks_.onJobsAbandoned(abandoned); });
}

/// A peer that has stopped sending may still wait for its answer, so its connection lasts until its bill is done.
void TcpBillListener::releaseAnsweredPeer()
{
    const std::lock_guard lock(mutex_);
    if (!replyTo_ || (active_ && replyTo_->hasEnded()))
        replyTo_ = client_;
}

}  // namespace nolta::qm3100::dal
