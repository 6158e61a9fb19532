#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "intake/listeners/bill_listener.h"
#include "platform/main_thread.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::test {

/// Plays the model: runs the main thread and collects what the configured listener delivers.
class ListenerTest : public testing::Test {
protected:
    void createListener()
    {
        listener_ = qm3100::dal::createBillListener(
            sandbox_.config().listenerConfig(), {.onBill = [this](auto bill) { bills_.push_back(std::move(bill)); },
                                                 .onError =
                                                     [this](const FmException& error) {
                                                         errors_.push_back({error.code(), error.what()});
                                                     },
                                                 .onJobsDropped = [this](std::size_t count) { dropped_ += count; }});
    }

    void runUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        main_.runUntil([&] { return done() || std::chrono::steady_clock::now() > limit; });
        if (!done())
            throw std::runtime_error("Waited in vain");
    }

    /// Long enough for some rounds of either listener, to show that something does not happen.
    void runAWhile()
    {
        bool over = false;
        main_.postAfter(std::chrono::milliseconds(80), [&] { over = true; });
        runUntil([&] { return over; });
    }

    std::unique_ptr<qm3100::dal::IBillLoader> nextBill()
    {
        runUntil([this] { return !bills_.empty(); });
        auto bill = std::move(bills_.front());
        bills_.erase(bills_.begin());
        return bill;
    }

    Sandbox sandbox_;
    RecordingLog log_;
    platform::PlainMainThread main_;
    std::vector<std::unique_ptr<qm3100::dal::IBillLoader>> bills_;
    std::vector<Coded> errors_;
    std::size_t dropped_ = 0;
    std::unique_ptr<qm3100::dal::IBillListener> listener_;
};

}  // namespace nolta::test
