#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulators/printer/device_line.h"
#include "simulators/printer/printer_fault.h"

namespace sim {

/// The printer's side of one exchange: the line, as the fault that is due distorts it.
class DeviceTurn {
public:
    DeviceTurn(DeviceLine& line, std::optional<PrinterFault> fault, PrinterCondition condition);

    PrinterCondition condition() const;
    bool isFaulted() const { return fault_.has_value(); }
    /// The exchange's fault when it is of this kind (and moment), else null.
    const PrinterFault* fault(PrinterFault::Kind kind) const;
    const PrinterFault* fault(PrinterFault::Kind kind, PrinterFault::Moment moment) const;

    /// Lets a Delay, Late, Silence or Drop strike that is set for this moment.
    void reach(PrinterFault::Moment moment);

    /// A reply of a lock-step protocol: the host must have waited for it.
    void send(std::string_view bytes);
    /// The reply that tells the host how its request went.
    void sendOutcome(std::string_view bytes);
    /// The only reply of an exchange, one that has no checksum.
    void answer(std::string bytes);

    /// The host's next message. Abandons the exchange when the host has given up and begun a new request.
    std::string receive(std::size_t count);
    /// The first byte of the host's next message, which stays on the line.
    char nextByte();

    void complain(std::string violation) { violations_.push_back(std::move(violation)); }
    [[noreturn]] void abandon(std::string violation);
    const std::vector<std::string>& violations() const { return violations_; }

private:
    void write(std::string_view bytes);
    void writeOutcome(std::string_view bytes);
    void checkLockStep();
    bool hostStartsAnew();

    DeviceLine& line_;
    const std::optional<PrinterFault> fault_;
    const PrinterCondition condition_;
    std::vector<std::string> violations_;
};

}  // namespace sim
