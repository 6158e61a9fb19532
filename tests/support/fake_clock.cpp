/*
 * Replaces the process's clock with one that moves only through `set()`, `advance()` and
 * `sleepFor()`. The mutex guards the time, the sum of sleeps and the time-out rule, since several
 * threads may use them at once.
 */
#include "support/fake_clock.h"

#include <string>
#include <thread>

namespace nolta::test {

std::time_t moment(std::string_view localTime)
{
    std::tm time{};
    if (!strptime(std::string(localTime).c_str(), "%Y-%m-%dT%H:%M:%S", &time))
        throw std::invalid_argument("Not a time: " + std::string(localTime));
    // Lets `mktime` work out whether daylight saving time applies on that date.
    time.tm_isdst = -1;
    return std::mktime(&time);
}

FakeClock::FakeClock(std::string_view localTime)
{
    set(localTime);
    // Installed last, so the clock already has its time when others begin to read it.
    platform::useClock(this);
}

FakeClock::~FakeClock()
{
    platform::useClock(nullptr);
}

void FakeClock::set(std::string_view localTime)
{
    const std::lock_guard lock(mutex_);
    now_ = std::chrono::system_clock::from_time_t(moment(localTime));
}

void FakeClock::advance(std::chrono::milliseconds duration)
{
    const std::lock_guard lock(mutex_);
    now_ += duration;
}

std::chrono::milliseconds FakeClock::slept() const
{
    const std::lock_guard lock(mutex_);
    return slept_;
}

void FakeClock::setTimeoutRule(TimeoutRule rule)
{
    const std::lock_guard lock(mutex_);
    timeoutRule_ = std::move(rule);
}

platform::TimePoint FakeClock::now()
{
    const std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::sleepFor(std::chrono::milliseconds duration)
{
    // Gives other threads a chance to run, since the sleep takes no real time.
    std::this_thread::yield();
    const std::lock_guard lock(mutex_);
    now_ += duration;
    slept_ += duration;
}

std::chrono::milliseconds FakeClock::realTimeFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Copied under the lock and called without it, so a rule may use this clock without a
    // deadlock.
    const TimeoutRule rule = timeoutRule_;
    lock.unlock();
    return rule ? rule(timeout) : timeout;
}

}  // namespace nolta::test
