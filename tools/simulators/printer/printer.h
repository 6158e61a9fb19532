#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "simulators/printer/chdu.h"
#include "simulators/printer/paper.h"
#include "simulators/printer/printer_fault.h"

namespace sim {

class ChduVault;
class DeviceLine;
class DeviceTurn;

enum class PrinterLink { Tcp, Serial };

/// One request of the host, as the printer saw it.
struct PrinterExchange {
    /// A CHDU packet: access and command, as in "R IA" or "W XO". The vault: "V open", "V close", "V status" and
    /// "V sign". Any other: its leading sequence, as in "ESC i", "ESC DC1", "ESC b", "ESC !I", "ESC +T" or "ESC XD".
    std::string name;
    std::uint32_t argument = 0;  ///< Of a CHDU packet.
    std::string stamp{};         ///< Of a CHDU packet: YYYYMMDDhhmmss.
    bool faulted = false;
};

/// What the two simulated printers share. A printer serves one host at a time, on a thread of its own, from
/// construction on. Every member may be called from any thread.
class Printer {
public:
    virtual ~Printer();

    PrinterLink link() const { return link_; }
    /// The port on 127.0.0.1 of a PrinterLink::Tcp printer. It never changes.
    std::uint16_t tcpPort() const;
    /// The absolute path of a PrinterLink::Serial printer's port. It never changes.
    std::string serialPort() const;

    /// While it is off, nothing can connect. The CHDU's records and the paper stay; the vault's session does not.
    void switchOff();
    void switchOn();

    void inject(PrinterFault fault);
    void clearFaults();
    void setCondition(PrinterCondition condition);

    Chdu& chdu() { return chdu_; }
    Paper& paper() { return paper_; }

    /// The exchanges begun so far whose name begins with `name`, oldest first.
    std::vector<PrinterExchange> exchanges(std::string_view name = "") const;
    std::vector<std::string> exchangeNames() const;
    int count(std::string_view name = "") const;
    /// Waits until `number` such exchanges have ended. Needed only for requests that get no answer.
    [[nodiscard]] bool waitFor(std::string_view name, int number = 1) const;
    /// Waits until the printer has dealt with all that it has received: nothing more will come from it unasked.
    void waitUntilQuiet();

    int connections() const;
    /// Where the host broke the protocol. Meaningful as long as no fault was injected.
    std::vector<std::string> violations() const;

protected:
    explicit Printer(PrinterLink link);

    /// Serves the request that begins with ESC and `letter`; both have been taken off the line.
    virtual void serve(char letter, DeviceLine& line) = 0;
    virtual void losePower() {}

    /// Records the exchange and runs it under the fault that is due.
    void run(PrinterExchange exchange, const std::function<void(DeviceTurn&)>& body);
    /// Serves the packet whose ESC '#' has been taken off the line. Without a vault, all data travel in the clear.
    void serveChduPacket(ChduVault* vault);

private:
    void serveHosts();
    void serveHost();
    void serveRequest();
    std::optional<PrinterFault> takeFault(std::string_view name);
    void endExchange(const DeviceTurn& turn, bool completed);

    const PrinterLink link_;
    const std::unique_ptr<DeviceLine> line_;
    Paper paper_;
    Chdu chdu_{paper_};

    mutable std::mutex mutex_;
    mutable std::condition_variable exchangeEnded_;
    std::vector<PrinterExchange> exchanges_;
    std::size_t endedExchanges_ = 0;
    std::vector<PrinterFault> faults_;
    std::vector<std::string> violations_;
    PrinterCondition condition_ = PrinterCondition::Ready;
    int connections_ = 0;

    std::mutex powerMutex_;
    std::thread thread_;
};

}  // namespace sim
