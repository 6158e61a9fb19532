#include <QAction>
#include <algorithm>
#include <thread>

#include <gmock/gmock.h>

#include "platform/files.h"
#include "ui/main_window/program.h"

// Everything at once. It is worth most under the thread sanitizer: ./test tsan

namespace nolta::test {
namespace {

using namespace std::chrono_literals;

/// A POS that hands the next receipt over as soon as the last is gone, and sends messages all the while.
class RestlessPos {
public:
    explicit RestlessPos(Program& program) : program_(program), thread_([this](const auto& stop) { run(stop); }) {}

    int jobsHandedOver() const { return jobs_; }

    /// Takes back a job that is still waiting, and returns how many the program has taken.
    int stop()
    {
        thread_ = {};
        return jobs_ - std::filesystem::remove(program_.shop.jobFile());
    }

private:
    void run(const std::stop_token& stop)
    {
        const std::string job = Program::exampleReceipt();
        const std::uint32_t requests[] = {0xFF08, 0xFF02, 0xFF04, 0, 2, 3, 4, 0xFF05};
        for (std::size_t turn = 0; !stop.stop_requested(); ++turn) {
            if (!program_.sandbox.exists("blocek.txt")) {
                program_.sandbox.write("next", job);
                rename(program_.sandbox.folder() / "next", program_.shop.jobFile());
                ++jobs_;
                for (const std::uint32_t request : requests)
                    platform::sendMessage(program_.shop.messageName(), {request, 1});
            }
            platform::sendMessage(program_.shop.messageName(), {requests[turn % std::size(requests)], 1});
            std::this_thread::sleep_for(100ms);
        }
    }

    Program& program_;
    std::atomic<int> jobs_ = 0;
    std::jthread thread_;
};

class Threads : public testing::Test, protected Program {};

TEST_F(Threads, BillsMessagesCommandsASaveAndClosingLoseNoSale)
{
    start();
    RestlessPos pos(*this);
    const auto awaitNextBill = [&] {
        const int before = pos.jobsHandedOver();
        ASSERT_TRUE(waitFor([&] { return pos.jobsHandedOver() > before; }));
    };

    for (int round = 0; round < 2; ++round) {
        for (const char* item : {"XSummary", "Otvoreniezsuvky1", "CHDUInfo1", "printerStatus", "Kopiaposledndoklad1"}) {
            awaitNextBill();
            whenEnabled([&] { choose(item); });
        }
        saveConfiguration();
    }
    awaitNextBill();
    ASSERT_TRUE(waitFor([&] { return !window->isEnabled(); }));
    window->releaseModel();

    const auto taken = static_cast<std::size_t>(pos.stop());
    EXPECT_EQ(shop.server().registeredCount(), taken);
    EXPECT_EQ(shop.printer().chdu().records("XO").size(), taken);
    EXPECT_THAT(shop.printer().violations(), testing::IsEmpty());
    EXPECT_THAT(log.entries.all(), testing::IsEmpty());
}

}  // namespace
}  // namespace nolta::test
