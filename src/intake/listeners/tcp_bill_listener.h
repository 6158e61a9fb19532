#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "foundation/errors.h"
#include "intake/listeners/bill_listener.h"
#include "intake/listeners/job_framer.h"
#include "platform/clock.h"
#include "platform/tcp_server.h"
#include "settings/listener_config.h"

namespace nolta::qm3100::dal {

/// Takes jobs over TCP, from one client at a time.
///
/// A thread of its own collects whole jobs, also while the listener is stopped, and delivers one at each start. A job
/// that has arrived whole is therefore delivered, in its turn, even when its sender hung up right after sending it. One
/// whose sender hangs up later while it waits, or at all while the listener is halted, is dropped: a POS that has given
/// up on a till must not find its sale made behind its back, nor made twice once it sends it again. One that has not
/// arrived whole, because it stalled, outgrew the limit or lost its connection, is delivered in its turn too, as a job
/// that raises the reason when it is read: its sender must not take the outcome of the document before it for its own.
class TcpBillListener : public IBillListener {
public:
    /// With `welcome` a client is told whether it is served.
    TcpBillListener(TcpListenerConfig config, bool welcome, BillCallbacks callbacks);
    ~TcpBillListener() override;

    std::unique_ptr<IBillLoader> nextLoader() override;
    /// Goes to the sender of the bill last delivered.
    void reply(std::string_view text) override;
    void start() override;
    void stop() override;
    void halt() override;
    void pause() override;
    /// True while none of the settings that it uses has changed.
    bool shouldOutlast(const Configuration& settings) const override;
    void close() override;

    /// The port it listens on; 0 before the first start.
    std::uint16_t port() const;

private:
    using Peer = std::shared_ptr<platform::TcpPeer>;

    struct Job {
        Peer sender;
        std::string bytes;
        std::optional<FmException> refusal;  ///< Why it cannot be taken.
        std::size_t leftOut = 0;             ///< At least so many of its bytes are not in `bytes`.
        platform::TimePoint arrived{};       ///< When its last byte had reached the till, at the latest.
        bool isGivenUp = false;              ///< Its sender hung up while it waited.
    };

    /// What the listener has seen of its client's bytes and hang-up, also while there is no room to read them.
    struct ClientWatch {
        std::optional<platform::TimePoint> hungUpAt;  ///< When the client was first seen to have hung up.
        std::size_t unread = 0;                       ///< The bytes that waited unread at the last look.
        platform::TimePoint unreadSince{};            ///< When the newest of those were first seen.
    };

    void openServer();
    void serve();
    void onExecute();
    void onConnect(const Peer& peer);
    bool isAllowed(const std::string& address) const;
    void lookAtClient();
    void readJobs();
    platform::TimePoint arrivalOf(std::size_t received);
    bool hasRoomForJobs() const;
    void watchClient();
    void endUnfinishedJob(short code, const std::string& reason);
    void refuseJob(std::string bytes, short code, const std::string& reason, std::size_t leftOut = 0);
    void markGivenUpJobs();
    void deliverJob();
    bool dropGivenUpJob(Job& job);
    void offer(OutOfTurn jobs);
    void serveWhileHalted();
    HaltedAnswer::Kind answerOutOfTurn(std::size_t index, OutOfTurn offered);
    void dropAbandonedJobs();
    void releaseAnsweredPeer();
    std::size_t closeAndCountJobs();

    const TcpListenerConfig config_;
    const bool welcome_;
    const BillCallbacks callbacks_;
    std::atomic<bool> active_ = false;
    std::atomic<bool> closing_ = false;
    std::atomic<OutOfTurn> offered_ = OutOfTurn::None;  ///< What a listener that delivers nothing offers the model.
    std::atomic<unsigned> offerChanges_ = 0;

    mutable std::mutex mutex_;  ///< Guards `replyTo_` and the opening of the server.
    std::unique_ptr<platform::TcpServer> server_;
    Peer replyTo_;

    // These belong to the network thread, and to the main thread while that one waits for it in a delivery.
    Peer client_;
    JobFramer framer_;
    std::deque<Job> jobs_;
    std::string jobBuffer_;
    std::optional<FmException> jobRefusal_;
    std::size_t jobLeftOut_ = 0;
    ClientWatch watch_;
    std::size_t examined_ = 0;  ///< The waiting jobs, from the first, that the model has found to wait for their turn.
    unsigned examinedUnder_ = 0;  ///< The `offerChanges_` that `examined_` holds for: each offer looks anew.
    platform::TimePoint lastActivity_;
    platform::TimePoint gapStart_;

    std::thread thread_;
};

}  // namespace nolta::qm3100::dal
