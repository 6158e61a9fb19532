#pragma once

#include <chrono>
#include <ctime>

namespace nolta::platform {

using TimePoint = std::chrono::system_clock::time_point;

/// The source of the time of day, of deliberate pauses and of time-outs. Implementations are thread-safe.
class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    virtual std::chrono::milliseconds realTimeFor(std::chrono::milliseconds timeout) { return timeout; }
};

/// Puts `clock`, which the caller keeps alive, in place of the system's. Null brings the system's back.
void useClock(Clock* clock);

TimePoint now();

/// `now()` in whole seconds since 1970.
std::time_t currentTime();

void sleepFor(std::chrono::milliseconds duration);

/// How long a wait for input that begins now must last for `timeout` to have passed. The system's clock says `timeout`.
std::chrono::milliseconds realTimeFor(std::chrono::milliseconds timeout);

}  // namespace nolta::platform
