#include "platform/main_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace nolta::platform {
namespace {

constexpr std::chrono::milliseconds kPollInterval{5};

std::atomic<MainThread*> installed{nullptr};

}  // namespace

MainThread& mainThread()
{
    MainThread* const current = installed;
    if (!current)
        throw std::logic_error("No main thread is installed");
    return *current;
}

MainThread::MainThread() : previous_(installed.exchange(this)) {}

MainThread::~MainThread()
{
    shutDown();
    installed = previous_;
}

bool MainThread::synchronize(const Task& call)
{
    if (isCurrent()) {
        call();
        return true;
    }
    std::future<bool> ran;
    {
        const std::lock_guard lock(mutex_);
        if (shutDown_)
            return false;
        ran = calls_.emplace_back(Call{&call, {}}).ran.get_future();
        // The main thread is either in its event loop or in `waitUntil`; whichever it is takes the call.
        post([this] { serveCalls(); });
        changed_.notify_all();
    }
    return ran.get();
}

void MainThread::waitUntil(const std::function<bool()>& condition)
{
    while (!condition()) {
        {
            std::unique_lock lock(mutex_);
            if (!isCurrent() || calls_.empty())
                changed_.wait_for(lock, kPollInterval);
        }
        if (isCurrent())
            serveCalls();
    }
}

void MainThread::join(std::thread& thread)
{
    if (!thread.joinable())
        return;
    if (!isCurrent()) {
        thread.join();
        return;
    }
    // A thread cannot be asked whether it has ended, so a helper does the blocking. It takes the thread over,
    // because a call served meanwhile may look at the same variable.
    std::atomic<bool> ended = false;
    const std::jthread helper([this, &ended, joined = std::move(thread)]() mutable {
        joined.join();
        ended = true;
        changed_.notify_all();
    });
    waitUntil([&] { return ended.load(); });
}

void MainThread::shutDown()
{
    const std::lock_guard lock(mutex_);
    shutDown_ = true;
    for (Call& call : std::exchange(calls_, {}))
        call.ran.set_value(false);
}

void MainThread::serveCalls()
{
    for (std::unique_lock lock(mutex_); !calls_.empty(); lock.lock()) {
        Call call = std::move(calls_.front());
        calls_.pop_front();
        lock.unlock();  // The call may wait for another one.
        call.run();
    }
}

void MainThread::Call::run()
{
    try {
        (*task)();
        ran.set_value(true);
    } catch (...) {
        ran.set_exception(std::current_exception());
    }
}

void PlainMainThread::postAfter(std::chrono::milliseconds delay, Task task)
{
    const std::lock_guard lock(mutex_);
    tasks_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    posted_.notify_one();
}

void PlainMainThread::runUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (const Task task = takeDueTask())
            task();
    }
}

Task PlainMainThread::takeDueTask()
{
    std::unique_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    const auto due = tasks_.empty() ? now + kPollInterval : tasks_.begin()->first;
    if (due <= now)
        return std::move(tasks_.extract(tasks_.begin()).mapped());
    posted_.wait_until(lock, std::min(due, now + kPollInterval));
    return {};
}

/// Shared with the posted ticks, which cannot be taken back: a tick that belongs to an earlier run does nothing.
class Timer::State : public std::enable_shared_from_this<State> {
public:
    State(std::chrono::milliseconds interval, Task tick) : interval_(interval), tick_(std::move(tick)) {}

    void start()
    {
        const std::lock_guard lock(switchMutex_);
        if (!std::exchange(started_, true))
            arm(++run_);
    }

    void stop()
    {
        const std::lock_guard lock(switchMutex_);
        started_ = false;
    }

    void awaitTick() { const std::lock_guard lock(tickMutex_); }

private:
    void arm(std::uint64_t run)
    {
        mainThread().postAfter(interval_, [self = shared_from_this(), run] { self->fire(run); });
    }

    bool rearm(std::uint64_t run)
    {
        const std::lock_guard lock(switchMutex_);
        const bool current = started_ && run == run_;
        if (current)
            arm(run);
        return current;
    }

    void fire(std::uint64_t run)
    {
        const std::lock_guard lock(tickMutex_);
        // A tick that opens a modal window keeps the event loop running beneath it.
        if (!rearm(run) || std::exchange(ticking_, true))
            return;
        try {
            tick_();
        } catch (...) {
            ticking_ = false;
            throw;
        }
        ticking_ = false;
    }

    const std::chrono::milliseconds interval_;
    const Task tick_;
    std::mutex switchMutex_;
    bool started_ = false;
    std::uint64_t run_ = 0;
    std::recursive_mutex tickMutex_;
    bool ticking_ = false;
};

Timer::Timer(std::chrono::milliseconds interval, Task tick)
    : state_(std::make_shared<State>(std::max(interval, std::chrono::milliseconds{1}), std::move(tick)))
{}

Timer::~Timer()
{
    state_->stop();
    state_->awaitTick();
}

void Timer::start()
{
    state_->start();
}

void Timer::stop()
{
    state_->stop();
}

}  // namespace nolta::platform
