#pragma once

#include "devices/link/printer.h"
#include "platform/serial_port.h"

namespace nolta::qm3100::dal {

/// A printer on a serial port or a USB adapter. Writes open the port when needed; reads never do.
class ComPrinter final : public IPrinter {
public:
    /// Opens the port, and raises -1010 when it cannot.
    explicit ComPrinter(const ComPrinterConfig& settings);
    ~ComPrinter() override;

    /// Raises -1008 when the port cannot be opened.
    void connect() override;

    /// After a failure the port is opened afresh and the bytes are sent once more. A second failure raises -1011.
    void write(std::string_view bytes) override;
    /// Drops unread input first.
    void writeByte(char byte) override;

    ReadResult read(std::size_t count) override;
    int read(std::span<char> buffer) override;
    /// All the bytes, or none.
    std::string readBytes(std::size_t count) override;
    char readByte() override;

    /// The part of a read's time-out that does not grow with its length.
    void setReadTimeout(std::chrono::milliseconds timeout) override { readLimit_.constant = timeout; }
    std::chrono::milliseconds readTimeout() const override { return readLimit_.constant; }

private:
    /// The time allowed for a transfer.
    struct TimeLimit {
        std::chrono::milliseconds constant;
        std::chrono::milliseconds perByte;

        std::chrono::milliseconds forBytes(std::size_t count) const;
    };

    platform::ByteStream& stream() override { return port_; }
    std::chrono::milliseconds byteTimeout() const override { return readLimit_.forBytes(1); }

    void send(std::string_view bytes);
    ReadResult readLine();
    ReadResult readBlock(std::size_t count);

    TimeLimit readLimit_;
    TimeLimit writeLimit_;
    std::chrono::milliseconds readInterval_;
    platform::SerialPort port_;
};

}  // namespace nolta::qm3100::dal
