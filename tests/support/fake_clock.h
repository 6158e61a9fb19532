#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/clock.h"

namespace nolta::test {

/// The process's clock while it lives. It stands still until it is moved; a sleep moves it and returns at once.
/// Declare it after the `Sandbox`, which sets the time zone.
class FakeClock : public platform::Clock {
public:
    using TimeoutRule = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;

    /// Times are local, and written as "2025-03-14T09:26:53".
    explicit FakeClock(std::string_view localTime = "2025-03-14T09:26:53");
    ~FakeClock() override;

    void set(std::string_view localTime);
    void advance(std::chrono::milliseconds duration);

    /// The sum of all sleeps.
    std::chrono::milliseconds slept() const;

    /// Time-outs run in real time, unless this rule gives another length for them. It is asked on the waiting thread.
    void setTimeoutRule(TimeoutRule rule);

    platform::TimePoint now() override;
    void sleepFor(std::chrono::milliseconds duration) override;
    std::chrono::milliseconds realTimeFor(std::chrono::milliseconds timeout) override;

private:
    mutable std::mutex mutex_;
    platform::TimePoint now_;
    std::chrono::milliseconds slept_{};
    TimeoutRule timeoutRule_;
};

/// The moment of a local time written as "2025-03-14T09:26:53".
std::time_t moment(std::string_view localTime);

}  // namespace nolta::test
