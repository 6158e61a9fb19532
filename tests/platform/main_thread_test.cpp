/*
 * Checks how calls from worker threads and timers reach the thread that runs the main loop.
 * Workers hand over calls with `post`, which does not wait, or `synchronize`, which does, and they
 * run while the test is inside `runUntil` or, for synchronised ones, `join`.
 */
#include "platform/main_thread.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace nolta::platform {
namespace {

using namespace std::chrono_literals;

class MainThreadTest : public testing::Test {
protected:
    /// Runs the loop until everything that falls due within the span has run.
    void runFor(std::chrono::milliseconds span)
    {
        bool over = false;
        main_.postAfter(span, [&] { over = true; });
        main_.runUntil([&] { return over; });
    }

    // While it lives, `mainThread()` leads to it, as the first test relies on.
    PlainMainThread main_;
};

TEST_F(MainThreadTest, RunsAWorkersCallsOnTheMainThreadAndPassesExceptionsBack)
{
    std::vector<int> order;
    std::atomic<bool> done = false;
    std::jthread worker([&] {
        mainThread().post([&] { order.push_back(1); });
        EXPECT_TRUE(mainThread().synchronize([&] {
            EXPECT_TRUE(mainThread().isCurrent());
            // Already on the main thread, this must run in place: queued, it would wait for
            // itself.
            mainThread().synchronize([&] { order.push_back(2); });
        }));
        EXPECT_THROW(mainThread().synchronize([] { throw std::range_error("late"); }), std::range_error);
        done = true;
    });
    main_.runUntil([&] { return done.load(); });
    EXPECT_EQ(order, (std::vector{1, 2}));
}

TEST_F(MainThreadTest, JoinServesSynchronisedCallsButNoPostedOnes)
{
    int served = 0;
    bool posted = false;
    std::thread worker([&] {
        main_.post([&] { posted = true; });
        for (int i = 0; i < 100; ++i)
            main_.synchronize([&] { ++served; });
    });
    // A plain thread join would deadlock, as the worker waits for this thread in `synchronize`.
    main_.join(worker);
    EXPECT_EQ(served, 100);
    EXPECT_FALSE(posted);
    EXPECT_FALSE(worker.joinable());
}

TEST_F(MainThreadTest, ShutDownReleasesWaitingAndLaterCallers)
{
    std::atomic<bool> calling = false;
    std::jthread worker([&] {
        calling = true;
        EXPECT_FALSE(main_.synchronize([] { ADD_FAILURE(); }));
        EXPECT_FALSE(main_.synchronize([] { ADD_FAILURE(); }));
    });
    // The worker may be waiting in its first call or just about to make it; both must end with
    // false, and no call may run.
    while (!calling)
        std::this_thread::yield();
    main_.shutDown();
}

TEST_F(MainThreadTest, TimerTicksOnlyWhileStartedAndAlive)
{
    int ticks = 0;
    auto timer = std::make_unique<Timer>(1ms, [&] { ++ticks; });
    std::jthread([&] { timer->start(); }).join();
    main_.runUntil([&] { return ticks == 3; });

    std::jthread([&] { timer->stop(); }).join();
    runFor(5ms);
    EXPECT_EQ(ticks, 3);

    timer->start();
    // Destroys a timer that is still started, whose pending tick must not run.
    timer.reset();
    runFor(5ms);
    EXPECT_EQ(ticks, 3);
}

TEST_F(MainThreadTest, TimerIsNotReenteredAndOutlivesAFailedTick)
{
    int ticks = 0;
    Timer timer(1ms, [&] {
        if (++ticks > 1)
            return;
        // Several 1 ms periods pass in this nested loop, yet the count must stay at 1.
        runFor(5ms);
        EXPECT_EQ(ticks, 1);
        throw std::range_error("tick");
    });
    timer.start();
    EXPECT_THROW(main_.runUntil([&] { return ticks > 1; }), std::range_error);
    // The exception left through the first `runUntil`; this one ends only if the timer still
    // ticks.
    main_.runUntil([&] { return ticks > 1; });
}

}  // namespace
}  // namespace nolta::platform
