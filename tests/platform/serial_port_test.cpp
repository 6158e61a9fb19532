/*
 * Checks the mapping of port names to device paths, then writes through a simulated line whose
 * other end is the test's `peer`. One peer reads everything back, the other never reads.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include "simulators/printer/device_line.h"

namespace nolta::platform {
namespace {

using namespace std::chrono_literals;

TEST(SerialPort, NamesStandForDevices)
{
    // COM ports count from 1 and ttyS devices from 0, so "com12" gives ttyS11 and "COM0" has no
    // device. An empty path means that the name stands for none.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", ""},
        {"COMx", ""},
        {"COM1/../null", ""},
        {"config.ini", ""},
        {"", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(serialDevicePath(name), path) << name;
    for (const std::string& name : listSerialPorts())
        EXPECT_TRUE(serialDevicePath(name).starts_with("/dev/")) << name;
}

TEST(SerialPort, WorksWithoutModemLinesUnderEveryFlowControl)
{
    const auto peer = sim::makeSerialLine();
    peer->plugIn();
    peer->awaitHost();
    const std::string text = std::string(100, 'x') + "end";
    for (const auto flow : {FlowControl::None, FlowControl::LinesRaised, FlowControl::DtrDsr, FlowControl::RtsCts}) {
        // Closed at the end of each round, before the next opens the same line.
        SerialPort port(peer->serialPort(), 921600, flow);
        port.open();
        port.write(text, 20s);
        EXPECT_EQ(peer->read(text.size(), 20s), text);
    }
}

TEST(SerialPort, GivesUpOnAPeerThatDoesNotRead)
{
    const auto peer = sim::makeSerialLine();
    peer->plugIn();
    SerialPort port(peer->serialPort(), 115200, FlowControl::RtsCts);
    port.open();
    // Far more than the line can hold unread, so the write must run into its 50 ms limit.
    EXPECT_THROW(port.write(std::string(1'000'000, 'x'), 50ms), StreamError);
}

}  // namespace
}  // namespace nolta::platform
