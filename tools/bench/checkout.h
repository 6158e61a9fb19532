#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "console/headless_host.h"
#include "platform/tcp_client.h"

namespace nolta::bench {

/// The program, started in a shop's folder, and a POS that is connected to its TCP listener.
/// The constructing thread is the main thread.
class Checkout {
public:
    explicit Checkout(const std::filesystem::path& folder);

    /// Sends the job and runs the program until it is idle again. Throws when the operator is shown an error.
    void sell(const std::string& job);

private:
    struct Screen final : NullUserInterface {
        void error(const FmException& error) override;
        void end() override { ++billsEnded; }

        std::atomic<int> billsEnded = 0;
        std::atomic<short> errorCode = 0;
    };

    void requireNoError() const;

    platform::PlainMainThread mainThread_;
    Screen screen_;
    qm3100::HeadlessHost host_{screen_};
    platform::TcpClient pos_;
};

/// A cash receipt with that many different items, at two VAT rates.
std::string receiptJob(int items);

}  // namespace nolta::bench
