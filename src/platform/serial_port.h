#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"

namespace nolta::platform {

/// What the modem lines are used for.
enum class FlowControl {
    None,         ///< DTR and RTS stay low.
    LinesRaised,  ///< DTR and RTS stay high, and no line holds the output back.
    DtrDsr,       ///< DTR is raised, and the output waits for DSR.
    RtsCts,
};

/// A serial port with eight data bits, no parity and one stop bit, held exclusively while it is open.
class SerialPort final : public ByteStream {
public:
    /// `name` is a device's path or "COMn". The port starts closed.
    SerialPort(std::string_view name, unsigned baudRate, FlowControl flowControl);
    ~SerialPort() override;

    /// Opens the port afresh. Raises `StreamError` when it is missing, forbidden or held by another program.
    void open();
    bool isOpen() override;
    void close() noexcept override;

    /// Returns once the bytes have left. Raises `StreamError` when the port fails or the time runs out.
    void write(std::string_view bytes, std::chrono::milliseconds timeout);

private:
    class Device;

    std::string receive(std::chrono::milliseconds timeout) override;
    Device& device();

    std::string path_;
    unsigned baudRate_;
    FlowControl flowControl_;
    std::unique_ptr<Device> device_;
};

/// The device that a port's name stands for: COMn is /dev/ttyS(n-1), and a path is itself. Empty for any other name.
std::string serialDevicePath(std::string_view name);

/// The names of the computer's serial ports: "COMn" for the built-in ones, then the paths of the others.
std::vector<std::string> listSerialPorts();

}  // namespace nolta::platform
