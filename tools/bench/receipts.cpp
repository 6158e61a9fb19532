/*
 * Runs the program against a simulated shop and times a receipt from sending the job to the last
 * print on the paper. One untimed sale comes first: it warms the program up and supplies the
 * request that Floor signs and posts, so that both sides of that comparison carry a document of
 * the same kind.
 */
#include "bench/receipts.h"

#include <atomic>
#include <stdexcept>

#include "bench/bench_clock.h"
#include "bench/checkout.h"
#include "bench/floor.h"
#include "simulators/shop/shop.h"

namespace nolta::bench {
namespace {

constexpr int kRoundsAgainstFloor = 301;
constexpr int kRoundsLongAgainstShort = 101;

/// A checkout with both simulators, whose records show that each receipt has gone all the way.
class WatchedCheckout {
public:
    explicit WatchedCheckout(const std::filesystem::path& folder)
        : shop_(folder, {.listener = sim::JobListener::Tcp, .logged = false}), checkout_(folder)
    {
        shop_.printer().paper().observe([this](std::string_view, std::string_view) { printedAt_ = Stopwatch::now(); });
    }

    Milliseconds timeToPaper(const std::string& job)
    {
        const auto start = Stopwatch::now();
        checkout_.sell(job);
        // A printing time before the start belongs to an earlier receipt, and would give a
        // negative duration.
        if (shop_.server().registeredCount() != ++sold_ || printedAt_.load() < start)
            throw std::runtime_error("A receipt was not registered, or not printed");
        shop_.printer().paper().clear();
        return printedAt_.load() - start;
    }

    std::string lastRequest() { return shop_.server().requests().back().xml; }

private:
    // Declared before shop_, whose paper writes to it, so that it outlives the observer. Each
    // print overwrites it, which leaves the last.
    std::atomic<Stopwatch::time_point> printedAt_;
    std::size_t sold_ = 0;
    sim::Shop shop_;
    Checkout checkout_;
};

}  // namespace

ReceiptFigures measureReceipts(const std::filesystem::path& folder)
{
    BenchClock clock;
    WatchedCheckout checkout(folder);
    const Run shortReceipt = [&, job = receiptJob(10)] { return checkout.timeToPaper(job); };
    const Run longReceipt = [&, job = receiptJob(500)] { return checkout.timeToPaper(job); };

    shortReceipt();
    Floor floor(folder, checkout.lastRequest());
    const Run bareMinimum = [&] { return timeOf([&] { floor.run(); }); };
    clock.takeSkippedPauses();  // Those of the start-up.

    // Braces evaluate in this order, so the pauses are read after the 301 short receipts and
    // before the long ones: a sum of 30,100 ms would be 100 ms each.
    return {.againstFloor = compare(shortReceipt, bareMinimum, kRoundsAgainstFloor),
            .skippedPauses = clock.takeSkippedPauses() / kRoundsAgainstFloor,
            .longAgainstShort = compare(longReceipt, shortReceipt, kRoundsLongAgainstShort)};
}

}  // namespace nolta::bench
