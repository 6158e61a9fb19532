#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"

namespace nolta::platform {

/// The calling end of a TCP connection.
class TcpClient final : public ByteStream {
public:
    TcpClient();
    ~TcpClient() override;

    /// Makes one attempt, in place of any earlier connection. Raises `StreamError` when it fails.
    void connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);

    /// A connection that the peer has ended counts as open until its last byte has been read.
    bool isOpen() override;
    void close() noexcept override;

    /// Raises `StreamError`, and ends the connection, when the bytes cannot all be sent in time.
    void write(std::string_view bytes, std::chrono::milliseconds timeout);

private:
    struct Connection;

    std::string receive(std::chrono::milliseconds timeout) override;
    Connection& connection();

    std::unique_ptr<Connection> connection_;
};

}  // namespace nolta::platform
