#pragma once

#include <chrono>
#include <ctime>

namespace nolta::platform {

using TimePoint = std::chrono::system_clock::time_point;

/// The source of the time of day and of deliberate pauses. Implementations are thread-safe.
class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

/// Puts `clock`, which the caller keeps alive, in place of the system's. Null brings the system's back.
void useClock(Clock* clock);

TimePoint now();

/// `now()` in whole seconds since 1970.
std::time_t currentTime();

void sleepFor(std::chrono::milliseconds duration);

}  // namespace nolta::platform
