/*
 * Starts the program in a given folder and sells to it over a local TCP connection, for the
 * benchmarks. Screen notes errors and ended bills while sell runs the main thread, and an error
 * becomes an exception, so a failed sale is not measured as a quick one.
 */
#include "bench/checkout.h"

#include <stdexcept>

#include <fmt/core.h>

#include "foundation/text.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "settings/file_config_storage.h"

namespace nolta::bench {
namespace {

constexpr std::chrono::seconds kPatience{10};

std::string euros(int cents)
{
    // Pads the cents, so 105 gives 1.05. The amount must not be negative.
    return fmt::format("{}.{:02}", cents / 100, cents % 100);
}

}  // namespace

Checkout::Checkout(const std::filesystem::path& folder)
{
    platform::setProgramFolder(platform::pathText(folder));
    if (!loadConfiguration() || !host_.startUp())
        throw std::runtime_error("The program does not start in " + folder.string());
    requireNoError();
    pos_.connect("127.0.0.1", static_cast<std::uint16_t>(configurationLocator().tcpListener.port), kPatience);
}

void Checkout::sell(const std::string& job)
{
    // Read before the job is written, so that a bill which ends quickly still counts as new.
    const int before = screen_.billsEnded;
    pos_.write(job, kPatience);
    mainThread_.runUntil(
        [&] { return screen_.errorCode != 0 || (screen_.billsEnded > before && host_.model().isAccepting()); });
    requireNoError();
}

void Checkout::requireNoError() const
{
    if (screen_.errorCode != 0)
        throw std::runtime_error(fmt::format("The program has reported the error {}", screen_.errorCode.load()));
}

void Checkout::Screen::error(const FmException& error)
{
    fmt::print(stderr, "{}\n", cp1250ToUtf8(error.what()));
    errorCode = error.code();
}

std::string receiptJob(int items)
{
    std::string job = "\033b\r\n";
    int totalCents = 0;
    for (int item = 1; item <= items; ++item) {
        // Prices run from 0.99 to 6.06 and repeat after 40 items: item 1 costs 99 + 13 = 112
        // cents. Whole cents keep the total equal to the sum of the printed prices.
        const int cents = 99 + item % 40 * 13;
        job += fmt::format("^D{0} {1}^k\r\n^Q1^k ^Mks^k x ^J{2}^k \033{3}NNN {2} EUR\r\n", "Čokoláda horká"_cp1250,
                           item, euros(cents), 1 + item % 2);
        totalCents += cents;
    }
    return job + fmt::format("\033k {} EUR\r\n\033e", euros(totalCents));
}

}  // namespace nolta::bench
