#include "simulators/printer/device_turn.h"

#include <algorithm>

#include "simulators/printer/wire.h"

namespace sim {
namespace {

// Frees a serial line from a host that died in mid-exchange.
constexpr std::chrono::seconds kHostTimeout{20};

// Long enough for ciphertext never to be taken for one.
constexpr std::string_view kRequestStarts[] = {"\x1B#RI", "\x1B#RX", "\x1B#RB",    "\x1B#RU",    "\x1B#WX",   "\x1B#WB",
                                               "\x1B#WU", "\x1B#Vo", "\x1B#V\x8A", "\x1B#V\x8B", "\x1B#V\xAB"};

}  // namespace

DeviceTurn::DeviceTurn(DeviceLine& line, std::optional<PrinterFault> fault, PrinterCondition condition)
    : line_(line), fault_(std::move(fault)), condition_(condition)
{}

PrinterCondition DeviceTurn::condition() const
{
    if (fault(PrinterFault::Busy))
        return PrinterCondition::Busy;
    return fault(PrinterFault::OutOfPaper) ? PrinterCondition::OutOfPaper : condition_;
}

const PrinterFault* DeviceTurn::fault(PrinterFault::Kind kind) const
{
    return fault_ && fault_->kind == kind ? &*fault_ : nullptr;
}

const PrinterFault* DeviceTurn::fault(PrinterFault::Kind kind, PrinterFault::Moment moment) const
{
    return fault_ && fault_->moment == moment ? fault(kind) : nullptr;
}

void DeviceTurn::reach(PrinterFault::Moment moment)
{
    if (fault(PrinterFault::Delay, moment))
        line_.pause(fault_->delay);
    if (fault(PrinterFault::Late, moment))
        line_.peek(1);
    if (fault(PrinterFault::Silence, moment))
        throw DeviceLine::Abandoned{};
    if (fault(PrinterFault::Drop, moment))
        throw DeviceLine::HostGone{};
}

void DeviceTurn::send(std::string_view bytes)
{
    checkLockStep();
    write(bytes);
}

void DeviceTurn::sendOutcome(std::string_view bytes)
{
    checkLockStep();
    writeOutcome(bytes);
}

void DeviceTurn::answer(std::string bytes)
{
    if (fault(PrinterFault::Replace))
        bytes = fault_->reply;
    if (fault(PrinterFault::Corrupt) && !bytes.empty())
        bytes.front() = '?';
    writeOutcome(bytes);
}

std::string DeviceTurn::receive(std::size_t count)
{
    if (count > 0 && hostStartsAnew())
        abandon("a new request in mid-exchange");
    return line_.read(count, kHostTimeout);
}

char DeviceTurn::nextByte()
{
    return line_.peek(1, kHostTimeout).front();
}

void DeviceTurn::abandon(std::string violation)
{
    complain(std::move(violation));
    throw DeviceLine::Abandoned{};
}

void DeviceTurn::write(std::string_view bytes)
{
    if (!fault(PrinterFault::Split) || bytes.size() < 2)
        return line_.write(bytes);
    const std::size_t middle = (bytes.size() + 1) / 2;
    line_.write(bytes.substr(0, 1));
    for (const std::string_view piece : {bytes.substr(1, middle - 1), bytes.substr(middle)}) {
        line_.pause(fault_->delay);
        line_.write(piece);
    }
}

void DeviceTurn::writeOutcome(std::string_view bytes)
{
    reach(PrinterFault::AfterActing);
    if (!fault(PrinterFault::Truncate))
        return write(bytes);
    write(bytes.substr(0, bytes.size() / 2));
    throw DeviceLine::Abandoned{};
}

void DeviceTurn::checkLockStep()
{
    if (line_.hasInput())
        complain("the host went on without waiting for the reply");
}

bool DeviceTurn::hostStartsAnew()
{
    const std::size_t start = nextByte() == wire::kNak ? 1 : 0;
    // One byte at a time, since the message that is due may be shorter than the start of a request.
    for (std::size_t size = 1; size <= kRequestStarts[0].size(); ++size) {
        const std::string_view seen = line_.peek(start + size, kHostTimeout).substr(start);
        if (std::ranges::none_of(kRequestStarts, [&](std::string_view request) { return request.starts_with(seen); }))
            return false;
    }
    return true;
}

}  // namespace sim
