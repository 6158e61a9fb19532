#pragma once

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace nolta::bench {

/// The process's clock while it lives. It runs as the system's does, but adds the pauses up instead of making them.
class BenchClock final : public platform::Clock {
public:
    BenchClock() { platform::useClock(this); }
    ~BenchClock() override { platform::useClock(nullptr); }

    platform::TimePoint now() override { return std::chrono::system_clock::now() + shift_.load(); }
    void sleepFor(std::chrono::milliseconds duration) override { skipped_ += duration.count(); }

    void set(platform::TimePoint time) { shift_ = time - std::chrono::system_clock::now(); }

    /// The sum of the pauses since the last call.
    std::chrono::milliseconds takeSkippedPauses() { return std::chrono::milliseconds(skipped_.exchange(0)); }

private:
    std::atomic<platform::TimePoint::duration> shift_{};
    std::atomic<std::chrono::milliseconds::rep> skipped_ = 0;
};

}  // namespace nolta::bench
