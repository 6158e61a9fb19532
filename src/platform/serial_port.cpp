#include "platform/serial_port.h"

#include <thread>

#include <asio/serial_port.hpp>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/timed_stream.h"

namespace nolta::platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The driver knows nothing of DSR, so the line is looked at between pieces that any printer has room for.
constexpr std::size_t kBytesPerDsrCheck = 32;
constexpr auto kPollInterval = 2ms;

template <typename Condition>
void waitUntil(Clock::time_point deadline, Condition holds)
{
    while (!holds()) {
        if (Clock::now() >= deadline)
            throw StreamError("Zápis do portu sa nedokončil včas."_cp1250);
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

/// The open port.
class SerialPort::Device : public TimedStream<asio::serial_port> {
public:
    Device(const std::string& path, unsigned baudRate, FlowControl flowControl) : flowControl_(flowControl)
    {
        asio::error_code error;
        stream().open(path, error);
        raiseOnError(error);
        if (::flock(descriptor(), LOCK_EX | LOCK_NB) != 0)
            throw StreamError("Port používa iný program."_cp1250);
        setFraming(baudRate);
        setLines();
        ::tcflush(descriptor(), TCIFLUSH);
    }

    void write(std::string_view bytes, Clock::time_point deadline)
    {
        const std::size_t pieceSize = flowControl_ == FlowControl::DtrDsr ? kBytesPerDsrCheck : bytes.size();
        for (std::size_t sent = 0; sent < bytes.size(); sent += pieceSize) {
            waitUntil(deadline, [this] { return mayWrite(); });
            send(bytes.substr(sent, pieceSize), std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
            waitUntil(deadline, [this] { return bytesWaitingToLeave() == 0; });
        }
    }

    void dropOutput() { ::tcflush(descriptor(), TCOFLUSH); }

private:
    int descriptor() { return stream().native_handle(); }

    template <typename Option>
    void set(const Option& option)
    {
        asio::error_code error;
        stream().set_option(option, error);
        raiseOnError(error);
    }

    void setFraming(unsigned baudRate)
    {
        using Port = asio::serial_port;
        set(Port::baud_rate(baudRate));
        set(Port::character_size(8));
        set(Port::parity(Port::parity::none));
        set(Port::stop_bits(Port::stop_bits::one));
        set(Port::flow_control(flowControl_ == FlowControl::RtsCts ? Port::flow_control::hardware
                                                                   : Port::flow_control::none));
    }

    void setLines()
    {
        setLine(TIOCM_DTR, flowControl_ == FlowControl::LinesRaised || flowControl_ == FlowControl::DtrDsr);
        setLine(TIOCM_RTS, flowControl_ == FlowControl::LinesRaised || flowControl_ == FlowControl::RtsCts);
    }

    // Pseudo-terminals and some adapters have no modem lines, and work without them.
    void setLine(int line, bool raised) { ::ioctl(descriptor(), raised ? TIOCMBIS : TIOCMBIC, &line); }

    bool mayWrite()
    {
        int lines = 0;
        return flowControl_ != FlowControl::DtrDsr || ::ioctl(descriptor(), TIOCMGET, &lines) != 0 ||
               (lines & TIOCM_DSR) != 0;
    }

    int bytesWaitingToLeave()
    {
        int count = 0;
        return ::ioctl(descriptor(), TIOCOUTQ, &count) == 0 ? count : 0;
    }

    FlowControl flowControl_;
};

SerialPort::SerialPort(std::string_view name, unsigned baudRate, FlowControl flowControl)
    : path_(serialDevicePath(name)), baudRate_(baudRate), flowControl_(flowControl)
{}

SerialPort::~SerialPort() = default;

void SerialPort::open()
{
    close();
    device_ = std::make_unique<Device>(nativePath(path_), baudRate_, flowControl_);
}

bool SerialPort::isOpen()
{
    return device_ != nullptr;
}

void SerialPort::close() noexcept
{
    device_.reset();
    discardInput();
}

void SerialPort::write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    Device& port = device();
    try {
        port.write(bytes, Clock::now() + timeout);
    } catch (const StreamError&) {
        port.dropOutput();  // Or the rest of a write that was reported as failed would still go out later.
        throw;
    }
}

std::string SerialPort::receive(std::chrono::milliseconds timeout)
{
    return device().receive(timeout);
}

SerialPort::Device& SerialPort::device()
{
    if (!device_)
        throw StreamError("Port nie je otvorený."_cp1250);
    return *device_;
}

}  // namespace nolta::platform
