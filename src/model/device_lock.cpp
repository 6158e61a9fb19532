/*
 * Takes a recursive mutex by blocking, or on the main thread by trying repeatedly, and counts how
 * deeply it is held.
 */
#include "model/device_lock.h"

#include "platform/main_thread.h"

namespace nolta::qm3100::bll {

void DeviceLock::lock()
{
    platform::MainThread& main = platform::mainThread();
    if (main.isCurrent())
        main.waitUntil([this] { return mutex_.try_lock(); });
    else
        mutex_.lock();
    ++depth_;
}

void DeviceLock::unlock()
{
    --depth_;
    mutex_.unlock();
}

}  // namespace nolta::qm3100::bll
