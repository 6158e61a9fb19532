#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "settings/printer_config.h"
#include "simulators/printer/printer.h"

namespace nolta::test {

/// Long enough for a machine under load. A test that waits for a time-out sets a shorter one.
constexpr int kLinkTimeoutMs = 20'000;

/// The settings that lead to a simulated printer, or to a bare `sim::DeviceLine`.
std::unique_ptr<PrinterConfig> linkSettings(sim::PrinterLink link, const auto& device, int timeoutMs = kLinkTimeoutMs)
{
    if (link == sim::PrinterLink::Tcp) {
        auto tcp = std::make_unique<TcpPrinterConfig>();
        tcp->tcpHost = "127.0.0.1";
        tcp->tcpPort = device.tcpPort();
        tcp->tcpConTime = 5000;
        tcp->tcpReadTime = static_cast<unsigned>(timeoutMs);
        return tcp;
    }
    auto serial = std::make_unique<ComPrinterConfig>();
    serial->comPort = device.serialPort();
    serial->baud = 115200;
    serial->handshake = Handshake::RtsCts;
    serial->comReadConst = timeoutMs;
    serial->comWriteConst = kLinkTimeoutMs;
    return serial;
}

inline const auto kBothLinks = testing::Values(sim::PrinterLink::Tcp, sim::PrinterLink::Serial);

inline std::string linkName(const testing::TestParamInfo<sim::PrinterLink>& info)
{
    return info.param == sim::PrinterLink::Tcp ? "Tcp" : "Serial";
}

}  // namespace nolta::test
