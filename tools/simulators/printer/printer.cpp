#include "simulators/printer/printer.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "simulators/printer/chdu_packet.h"
#include "simulators/printer/device_turn.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

constexpr std::chrono::seconds kWaitLimit{60};

auto named(std::string_view name)
{
    return [name](const PrinterExchange& exchange) { return exchange.name.starts_with(name); };
}

}  // namespace

Printer::Printer(PrinterLink link) : link_(link), line_(link == PrinterLink::Tcp ? makeTcpLine() : makeSerialLine()) {}

Printer::~Printer() = default;

std::uint16_t Printer::tcpPort() const
{
    return line_->tcpPort();
}

std::string Printer::serialPort() const
{
    return line_->serialPort();
}

void Printer::switchOn()
{
    const std::lock_guard lock(powerMutex_);
    if (thread_.joinable())
        return;
    line_->plugIn();
    thread_ = std::thread(&Printer::serveHosts, this);
}

void Printer::switchOff()
{
    const std::lock_guard lock(powerMutex_);
    if (!thread_.joinable())
        return;
    line_->interrupt();
    thread_.join();
    line_->resume();
    line_->unplug();
    losePower();
}

void Printer::inject(PrinterFault fault)
{
    const std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void Printer::clearFaults()
{
    const std::lock_guard lock(mutex_);
    faults_.clear();
}

void Printer::setCondition(PrinterCondition condition)
{
    const std::lock_guard lock(mutex_);
    condition_ = condition;
}

std::vector<PrinterExchange> Printer::exchanges(std::string_view name) const
{
    const std::lock_guard lock(mutex_);
    std::vector<PrinterExchange> found;
    std::ranges::copy_if(exchanges_, std::back_inserter(found), named(name));
    return found;
}

std::vector<std::string> Printer::exchangeNames() const
{
    std::vector<std::string> names;
    std::ranges::transform(exchanges(), std::back_inserter(names), &PrinterExchange::name);
    return names;
}

int Printer::count(std::string_view name) const
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::ranges::count_if(exchanges_, named(name)));
}

bool Printer::waitFor(std::string_view name, int number) const
{
    std::unique_lock lock(mutex_);
    return exchangeEnded_.wait_for(lock, kWaitLimit, [&] {
        const auto end = exchanges_.begin() + static_cast<std::ptrdiff_t>(endedExchanges_);
        return std::count_if(exchanges_.begin(), end, named(name)) >= number;
    });
}

void Printer::waitUntilQuiet()
{
    const std::lock_guard lock(powerMutex_);
    if (thread_.joinable())
        line_->waitUntilQuiet();
}

int Printer::connections() const
{
    const std::lock_guard lock(mutex_);
    return connections_;
}

std::vector<std::string> Printer::violations() const
{
    const std::lock_guard lock(mutex_);
    return violations_;
}

void Printer::run(PrinterExchange exchange, const std::function<void(DeviceTurn&)>& body)
{
    std::unique_lock lock(mutex_);
    DeviceTurn turn(*line_, takeFault(exchange.name), condition_);
    exchange.faulted = turn.isFaulted();
    exchanges_.push_back(std::move(exchange));
    lock.unlock();

    try {
        turn.reach(PrinterFault::BeforeActing);
        body(turn);
    } catch (...) {
        endExchange(turn, false);
        throw;
    }
    endExchange(turn, true);
}

void Printer::serveChduPacket(ChduVault* vault)
{
    const ChduPacket packet(line_->read(ChduPacket::kSizeAfterPrefix));
    run({packet.name(), packet.request().number, packet.request().stamp},
        [&](DeviceTurn& turn) { packet.serve(turn, chdu_, vault); });
}

void Printer::serveHosts()
{
    try {
        for (;;)
            serveHost();
    } catch (const DeviceLine::SwitchedOff&) {
    }
}

void Printer::serveHost()
{
    line_->awaitHost();
    {
        const std::lock_guard lock(mutex_);
        ++connections_;
    }
    try {
        for (;;)
            serveRequest();
    } catch (const DeviceLine::HostGone&) {
        line_->hangUp();
    }
}

void Printer::serveRequest()
{
    // Between requests come only the host's NAKs and the remains of exchanges that went wrong.
    if (line_->readByte() != wire::kEsc || line_->peek(1).front() == wire::kEsc)
        return;
    try {
        serve(line_->readByte(), *line_);
    } catch (const DeviceLine::Abandoned&) {
    }
}

std::optional<PrinterFault> Printer::takeFault(std::string_view name)
{
    std::optional<PrinterFault> due;
    for (PrinterFault& fault : faults_) {
        if (!name.starts_with(fault.at))
            continue;
        if (fault.skip > 0) {
            --fault.skip;
        } else if (!due && fault.times > 0) {
            --fault.times;
            due = fault;
        }
    }
    return due;
}

void Printer::endExchange(const DeviceTurn& turn, bool completed)
{
    if (!completed || turn.isFaulted())
        chdu_.expectRetry();

    const std::lock_guard lock(mutex_);
    for (const std::string& violation : turn.violations())
        violations_.push_back(fmt::format("{}: {}", exchanges_.back().name, violation));
    endedExchanges_ = exchanges_.size();
    exchangeEnded_.notify_all();
}

}  // namespace sim
