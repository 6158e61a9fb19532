#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace nolta::platform {

using Task = std::function<void()>;

/// The thread that runs the event loop, as the other threads see it.
///
/// The thread that constructs one becomes the main thread, and `mainThread()` hands the object out for as long as it
/// lives. An event loop has only `postAfter` to supply; everything else, timers included, is built on that.
class MainThread {
public:
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;
    virtual ~MainThread();

    /// Whether the caller runs on the main thread.
    bool isCurrent() const { return std::this_thread::get_id() == id_; }

    /// Has the event loop run the task once the delay has passed. Any thread may call it. Tasks without a delay run
    /// in the order posted; what a task throws is the event loop's to handle.
    virtual void postAfter(std::chrono::milliseconds delay, Task task) = 0;
    void post(Task task) { postAfter(std::chrono::milliseconds::zero(), std::move(task)); }

    /// Runs the call on the main thread (in place when already there), waits for it and passes its exception on.
    /// Returns false, without having run it, when `shutDown` came first.
    bool synchronize(const Task& call);

    /// Blocks until the condition holds. On the main thread it serves synchronised calls meanwhile, but neither
    /// timers nor posted tasks. The condition is polled, so whoever changes it need not tell anyone.
    void waitUntil(const std::function<bool()>& condition);

    /// Joins the thread, if it is joinable, serving synchronised calls as `waitUntil` does.
    void join(std::thread& thread);

    /// Releases every thread that waits in `synchronize`, now or later. For when the event loop has ended.
    void shutDown();

protected:
    MainThread();

private:
    struct Call {
        void run();

        const Task* task;
        std::promise<bool> ran;
    };

    void serveCalls();

    const std::thread::id id_ = std::this_thread::get_id();
    MainThread* const previous_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Call> calls_;
    bool shutDown_ = false;
};

/// The newest living `MainThread`. Throws `std::logic_error` when there is none.
MainThread& mainThread();

/// The event loop of programs without windows, and of the tests.
class PlainMainThread final : public MainThread {
public:
    void postAfter(std::chrono::milliseconds delay, Task task) override;

    /// Runs posted tasks, timers and synchronised calls until the condition, which is polled, holds. An exception of
    /// a task or a timer ends the run and reaches the caller, who may start another.
    void runUntil(const std::function<bool()>& done);

private:
    Task takeDueTask();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::multimap<std::chrono::steady_clock::time_point, Task> tasks_;
};

/// Calls `tick` on the main thread at every interval while it is started. A tick is never entered twice at a time.
/// Any thread may create, switch and destroy a timer; the destructor waits for a tick that is under way.
class Timer {
public:
    Timer(std::chrono::milliseconds interval, Task tick);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    /// Does nothing when the timer is already started.
    void start();
    void stop();

private:
    class State;
    std::shared_ptr<State> state_;
};

}  // namespace nolta::platform
