/*
 * Sells one receipt, notes what the process holds, sells the rest and notes it again. The
 * simulators run in a forked child, so that their growing records do not count as the program's.
 * The two processes talk over a socket pair: the child sends its count once when it is ready and
 * again after each question, until the parent closes its end.
 */
#include "bench/soak.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_clock.h"
#include "bench/checkout.h"
#include "simulators/shop/shop.h"

namespace nolta::bench {
namespace {

namespace fs = std::filesystem;

/// A shop in a child process. It says when it is ready, and serves until the line to its parent is closed.
class ShopProcess {
public:
    explicit ShopProcess(const fs::path& folder)
    {
        std::array<int, 2> line{};
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line.data()) != 0 || (child_ = ::fork()) < 0)
            throw std::runtime_error("Cannot start the simulators");
        // Each side keeps one end and closes the other. If the child kept the parent's end too,
        // its read would never see the line closed.
        line_ = line[child_ == 0 ? 0 : 1];
        ::close(line[child_ == 0 ? 1 : 0]);
        if (child_ == 0)
            serve(folder);
        hear();
    }

    ShopProcess(const ShopProcess&) = delete;
    ShopProcess& operator=(const ShopProcess&) = delete;

    // Closing comes first, as it ends the child's loop; waiting first would never return.
    ~ShopProcess()
    {
        ::close(line_);
        ::waitpid(child_, nullptr, 0);
    }

    /// How many documents the server has registered.
    std::size_t registeredCount() const
    {
        say(0);
        return hear();
    }

private:
    // Being noexcept, an error ends the child here instead of unwinding into its copy of the
    // parent's code, and the parent's hear() then throws.
    [[noreturn]] void serve(const fs::path& folder) const noexcept
    {
        sim::Shop shop(folder, {.listener = sim::JobListener::Tcp, .logged = false});
        std::size_t question = 0;
        do
            say(shop.server().registeredCount());
        while (::read(line_, &question, sizeof question) > 0);
        std::_Exit(EXIT_SUCCESS);
    }

    // Without MSG_NOSIGNAL a child that has ended would kill the parent with SIGPIPE; so the
    // hear() that follows reports it.
    void say(std::size_t number) const { ::send(line_, &number, sizeof number, MSG_NOSIGNAL); }

    std::size_t hear() const
    {
        std::size_t number = 0;
        if (::read(line_, &number, sizeof number) <= 0)
            throw std::runtime_error("The simulators have ended");
        return number;
    }

    pid_t child_ = -1;
    int line_ = -1;
};

long entriesOf(const fs::path& folder)
{
    return std::distance(fs::directory_iterator(folder), {});
}

Footprint footprint()
{
    long virtualPages = 0;
    long residentPages = 0;
    std::ifstream("/proc/self/statm") >> virtualPages >> residentPages;
    // Pages become KiB: 2,000 pages of 4,096 bytes are 8,000. Listing /proc/self/fd opens a
    // descriptor that is counted too, but both times, so the growth is not affected.
    return {residentPages * ::getpagesize() / 1024, entriesOf("/proc/self/fd"), entriesOf("/proc/self/task")};
}

}  // namespace

SoakFigures soak(const fs::path& folder, int receipts)
{
    const ShopProcess shop(folder);
    BenchClock clock;
    Checkout checkout(folder);
    const std::string job = receiptJob(10);

    checkout.sell(job);
    const Footprint before = footprint();
    for (int sold = 0; sold < receipts; ++sold)
        checkout.sell(job);
    const Footprint after = footprint();

    // The 1 is the receipt sold before the first footprint.
    if (shop.registeredCount() != 1u + receipts)
        throw std::runtime_error("Not every receipt was registered");
    return {before, after};
}

}  // namespace nolta::bench
