#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "intake/bill_loader.h"

namespace nolta {
class FmException;
struct Configuration;
struct ListenerConfig;
}  // namespace nolta

namespace nolta::qm3100::dal {

/// Which waiting jobs a listener that delivers none offers to `answerWhileHalted`.
enum class OutOfTurn {
    None,           ///< Stopped: every job waits for its turn.
    LoneQuestions,  ///< Paused: only a job with nothing of its sender waiting before it, such as a lone question.
    Any,            ///< Halted: any job, with those of its sender before it passed over.
};

/// The model's word on a job that waits while the listener is halted or paused.
struct HaltedAnswer {
    enum class Kind {
        Answered,      ///< `text` goes to the sender now, and the job is gone with those that it passed over.
        WaitsItsTurn,  ///< It is no question that can be answered out of its turn.
        AskAgain,      ///< The model cannot tell just now: the job is looked at again on the listener's next round.
    };
    Kind kind = Kind::WaitsItsTurn;
    std::string text;
};

/// Where a listener delivers. They run on the main thread; any may be empty.
struct BillCallbacks {
    std::function<void(std::unique_ptr<IBillLoader>)> onBill;
    std::function<void(const FmException&)> onError;
    /// `IBillListener::close` has left that many jobs undelivered, which had come whole or in part.
    std::function<void(std::size_t)> onJobsDropped;
    /// While the listener is halted or paused, as `offered` says: what to do with a job that waits. `passedOver` are
    /// the jobs that its sender sent before it, which are dropped unread if it is answered.
    std::function<HaltedAnswer(std::string_view job, const std::vector<std::string>& passedOver, OutOfTurn offered)>
        answerWhileHalted;
    /// Whole jobs dropped unread while the listener was halted, because their senders hung up before their turn.
    std::function<void(const std::vector<std::string>&)> onJobsAbandoned;
};

/// A source of print jobs. It needs a `platform::MainThread` that outlives it. Any thread may create and destroy it
/// and call `reply`, `start` and `stop`.
class IBillListener {
public:
    virtual ~IBillListener() = default;

    /// The bill that is waiting, without data when there is none. For the main thread.
    virtual std::unique_ptr<IBillLoader> nextLoader() = 0;

    /// Answers the POS, where the way the bill came has a way back. A failure is ignored.
    virtual void reply(std::string_view text) = 0;

    /// The folder listener runs from its construction. The TCP listener opens its port at the first `start`, which
    /// raises -1240 when it cannot, and stops by itself with every bill it delivers. It delivers each bill
    /// once, so start it only when a bill will be taken.
    virtual void start() = 0;
    /// Until the next start, as while a bill is under way: what arrives waits for its turn.
    virtual void stop() = 0;
    /// Until the next start, when no bill will be taken for a while. A job that `answerWhileHalted` answers is
    /// answered at once, and one whose sender hangs up before its turn is dropped.
    virtual void halt() { stop(); }
    /// Until the next start, for a moment in which no bill is under way and one may be taken next: what arrives waits
    /// for its turn, but a job with nothing of its sender before it that `answerWhileHalted` answers is answered at
    /// once.
    virtual void pause() { stop(); }

    /// Whether to keep this listener once those settings apply. Only one that holds jobs and connections of its own,
    /// which a new listener would not find, has reason to stay.
    virtual bool shouldOutlast(const Configuration& /*settings*/) const { return false; }

    /// Stops for good, before another listener takes over, and tells `onJobsDropped` of the jobs that it holds and
    /// will never deliver. Only the TCP listener holds any: jobs in the folder wait there for the next listener.
    /// Destroying a listener closes it too, but tells nobody.
    virtual void close() {}
};

/// The folder or the TCP listener, as the settings say; null without settings.
std::unique_ptr<IBillListener> createBillListener(const ListenerConfig* config, BillCallbacks callbacks);

/// With `billDelete` set, deletes the job file that an earlier run has left. Call it once, at the program's start:
/// at any later time the file is a job that the POS is waiting for. A failure is logged.
void removeStaleJob(const Configuration& config);

}  // namespace nolta::qm3100::dal
