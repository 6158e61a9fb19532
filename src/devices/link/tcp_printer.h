#pragma once

#include "devices/link/printer.h"
#include "platform/tcp_client.h"

namespace nolta::qm3100::dal {

/// A printer that is reached over the network. Writes and most reads connect when needed, and every write first
/// drops the input that nobody has read.
class TcpPrinter final : public IPrinter {
public:
    /// Does not connect.
    explicit TcpPrinter(const TcpPrinterConfig& settings);
    ~TcpPrinter() override;

    /// Tries once for each half second of the connect time-out, and at least once. A failure is not raised: the link
    /// just stays closed.
    void connect() override;
    bool isConnected() { return client_.isOpen(); }

    /// Raises -1008 when the printer cannot be reached or the bytes cannot be sent.
    void write(std::string_view bytes) override;
    void writeByte(char byte) override { write({&byte, 1}); }

    ReadResult read(std::size_t count) override;
    int read(std::span<char> buffer) override;
    std::string readBytes(std::size_t count) override;
    char readByte() override;

    void setReadTimeout(std::chrono::milliseconds timeout) override { readTimeout_ = timeout; }
    std::chrono::milliseconds readTimeout() const override { return readTimeout_; }

private:
    platform::ByteStream& stream() override { return client_; }
    std::chrono::milliseconds byteTimeout() const override { return readTimeout_; }

    std::string readLine();

    std::string host_;
    std::uint16_t port_;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds readTimeout_;
    platform::TcpClient client_;
};

}  // namespace nolta::qm3100::dal
