#pragma once

#include <atomic>
#include <mutex>

namespace nolta::qm3100::bll {

/// Gives the printer, the eKasa client and what is known of them to one thread at a time, which may enter again.
///
/// The holder may be waiting for the main thread, so the main thread serves synchronised calls while it waits here.
/// For the same reason no holder reports an error: the operator's answer may need the printer.
class DeviceLock {
public:
    void lock();
    void unlock();

    /// By any thread, the caller's included.
    bool isHeld() const { return depth_ > 0; }

private:
    std::recursive_mutex mutex_;
    std::atomic<int> depth_ = 0;
};

}  // namespace nolta::qm3100::bll
