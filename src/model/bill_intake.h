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
    /// Keeps bills out while it lives, without changing whether listening is wanted.
    class Hold {
    public:
        /// While a bill is under way, what arrives waits for its turn. With `answersMeanwhile` the listener is halted
        /// instead, as when listening is not wanted, so that it answers at once whatever needs no bill: for while the
        /// operator, not the till, has something to do.
        explicit Hold(BillIntake& intake, bool answersMeanwhile = false);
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
    bool isHeld() const { return holds_ + answeringHolds_ > 0; }

    /// Null when there is none. For the main thread, and for the bill worker, under which it is never replaced.
    dal::IBillListener* listener() const { return listener_.get(); }

private:
    void change(const std::function<void()>& step);

    std::unique_ptr<dal::IBillListener> listener_;
    bool listening_ = false;
    int holds_ = 0;
    int answeringHolds_ = 0;
    std::atomic<bool> accepting_ = false;
};

}  // namespace nolta::qm3100::bll
