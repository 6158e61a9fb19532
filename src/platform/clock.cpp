/*
 * Sends each request for time, a pause or a time-out to the replacement clock if one is set,
 * otherwise to the system.
 */
#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace nolta::platform {
namespace {

std::atomic<Clock*> replacement = nullptr;

}  // namespace

void useClock(Clock* clock)
{
    replacement = clock;
}

TimePoint now()
{
    // Loaded once, so that a concurrent useClock(nullptr) cannot empty the pointer between the
    // test and the call.
    Clock* clock = replacement;
    return clock ? clock->now() : std::chrono::system_clock::now();
}

std::time_t currentTime()
{
    return std::chrono::system_clock::to_time_t(now());
}

void sleepFor(std::chrono::milliseconds duration)
{
    if (Clock* clock = replacement)
        clock->sleepFor(duration);
    else
        std::this_thread::sleep_for(duration);
}

std::chrono::milliseconds realTimeFor(std::chrono::milliseconds timeout)
{
    Clock* clock = replacement;
    return clock ? clock->realTimeFor(timeout) : timeout;
}

}  // namespace nolta::platform
