#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "devices/link/link_settings.h"
#include "devices/link/printer.h"
#include "intake/bill_loader.h"
#include "simulators/printer/printer.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::test {

/// A simulated printer, and the fiscal device that the factory has connected to it.
template <typename Simulator, typename Fiscal>
class FiscalRig : public testing::Test {
protected:
    explicit FiscalRig(sim::PrinterLink link = sim::PrinterLink::Tcp) : device(link) { restart(); }

    /// Connects anew, as the next run of the program would.
    void restart()
    {
        printer.reset();
        const std::unique_ptr<PrinterConfig> settings = linkSettings(device.link(), device);
        settings->assignCommon(sandbox.config().printer);
        settings->infoTimeout = kLinkTimeoutMs;
        printer = qm3100::dal::makePrinter(settings.get());
    }

    Fiscal& fiscal() { return dynamic_cast<Fiscal&>(printer->fiscal()); }

    /// Makes `reply` the answer of the next such exchange.
    void answer(const std::string& exchange, const std::string& reply)
    {
        device.inject({.kind = sim::PrinterFault::Replace, .at = exchange, .reply = reply});
    }

    Sandbox sandbox;
    FakeClock clock;
    Simulator device;
    std::unique_ptr<qm3100::dal::IPrinter> printer;
};

inline qm3100::be::Receipt receiptOf(const std::string& job, bool readAttributes = false)
{
    return std::move(*qm3100::dal::BufferBillLoader(job).readReceipts(readAttributes));
}

}  // namespace nolta::test
