#pragma once

#include <atomic>
#include <memory>
#include <string_view>

#include "intake/listeners/bill_listener.h"

namespace nolta::qm3100::bll {

/// In channel mode the job file is taken only when the POS asks for that with a message.
bool isChannelMode();

/// The bill listener, which runs exactly while listening is wanted and nothing holds it back.
///
/// It is switched on the main thread, where bills are delivered too, so it never delivers one that is not accepted.
/// Any thread may call the members, unless they say otherwise.
class BillIntake {
public:
    /// What a POS is answered while a hold lives.
    enum class Meanwhile {
        /// Nothing: what arrives waits for its turn, as while a bill is under way.
        Nothing,
        /// Whatever needs no bill, at once: the listener is halted, as when listening is not wanted. For while the
        /// operator, not the till, has something to do.
        AllItCan,
        /// A question for the last document that nothing of its sender waits before, at once; the rest waits for its
        /// turn, even while listening is not wanted. For work that keeps the till from the next bill for a while and
        /// leaves the last document's record alone, after which jobs may be taken again.
        LoneQuestions,
    };

    /// Keeps bills out while it lives, without changing whether listening is wanted.
    class Hold {
    public:
        explicit Hold(BillIntake& intake, Meanwhile answered = Meanwhile::Nothing);
        Hold(Hold&& other) noexcept;
        ~Hold();

    private:
        BillIntake* intake_;
        int BillIntake::*count_;
    };

    /// Replaces the listener by the configured one, or by none. A TCP listener whose settings are unchanged stays,
    /// with its client and its waiting jobs; one that goes tells `onJobsDropped` of those it leaves. Raises -1240 when
    /// the port cannot be opened.
    void open(const dal::BillCallbacks& callbacks);
    void close();

    void setListening(bool listening);
    bool isAccepting() const { return accepting_; }

    // For the main thread.
    bool isListening() const { return listening_; }
    bool isHeld() const { return holds_ + answeringHolds_ + questionHolds_ > 0; }

    /// Null when there is none. For the main thread, and for the bill worker, under which it is never replaced.
    dal::IBillListener* listener() const { return listener_.get(); }

private:
    static int BillIntake::*countOf(Meanwhile answered);
    void change(const std::function<void()>& step);

    std::unique_ptr<dal::IBillListener> listener_;
    bool listening_ = false;
    int holds_ = 0;
    int answeringHolds_ = 0;
    int questionHolds_ = 0;
    std::atomic<bool> accepting_ = false;
};

}  // namespace nolta::qm3100::bll
