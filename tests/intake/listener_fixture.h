#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
            sandbox_.config().listenerConfig(),
            {.onBill = [this](auto bill) { bills_.push_back(std::move(bill)); },
             .onError =
                 [this](const FmException& error) {
                     errors_.push_back({error.code(), error.what()});
                 },
             .onJobsDropped = [this](std::size_t count) { dropped_ += count; },
             .answerWhileHalted =
                 [this](std::string_view job, const auto& passedOver, qm3100::dal::OutOfTurn /*offered*/) {
                     using Kind = qm3100::dal::HaltedAnswer::Kind;
                     ++offers_;
                     if (isModelBusy_)
                         return qm3100::dal::HaltedAnswer{.kind = Kind::AskAgain};
                     passedOver_.push_back(passedOver);
                     if (job != kLastDocumentQuestion)
                         return qm3100::dal::HaltedAnswer{};
                     return qm3100::dal::HaltedAnswer{.kind = Kind::Answered, .text = std::string(kLastDocument)};
                 },
             .onJobsAbandoned =
                 [this](const auto& jobs) { abandoned_.insert(abandoned_.end(), jobs.begin(), jobs.end()); }});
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

    /// What a halted listener answers at once, and how.
    static constexpr std::string_view kLastDocumentQuestion = "\033I\033e";
    static constexpr std::string_view kLastDocument = "-1015\r\n\003";

    Sandbox sandbox_;
    RecordingLog log_;
    platform::PlainMainThread main_;
    std::vector<std::unique_ptr<qm3100::dal::IBillLoader>> bills_;
    std::vector<Coded> errors_;
    std::size_t dropped_ = 0;
    std::vector<std::vector<std::string>> passedOver_;  ///< Of each job that a halted listener offered to answer.
    bool isModelBusy_ = false;                          ///< Then it cannot tell now what to do with a job.
    int offers_ = 0;                                    ///< Of jobs to a halted or paused listener's model.
    std::vector<std::string> abandoned_;
    std::unique_ptr<qm3100::dal::IBillListener> listener_;
};

}  // namespace nolta::test
