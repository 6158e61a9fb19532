#include "platform/tcp_client.h"

#include <asio/ip/tcp.hpp>

#include "platform/timed_stream.h"

namespace nolta::platform {

using asio::ip::tcp;

struct TcpClient::Connection : TimedStream<tcp::socket> {
    /// Tries the host's addresses in turn.
    Connection(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout)
    {
        asio::error_code error;
        tcp::resolver resolver(stream().get_executor());
        for (const auto& entry : resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, error)) {
            stream().close(error);
            error = await(timeout, [&](auto done) { stream().async_connect(entry.endpoint(), done); }).error;
            if (!error)
                break;
        }
        raiseOnError(error);

        // Requests are a few bytes each and wait for their answer, so holding them back only costs time.
        stream().set_option(tcp::no_delay(true), error);
        raiseOnError(error);
    }
};

TcpClient::TcpClient() = default;

TcpClient::~TcpClient()
{
    close();
}

void TcpClient::connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout)
{
    close();
    connection_ = std::make_unique<Connection>(host, port, timeout);
}

bool TcpClient::isOpen()
{
    // Only a read reveals that the peer has gone.
    return waitForInput(1, {}) || connection_ != nullptr;
}

void TcpClient::close() noexcept
{
    // With input unread, closing would reset the connection and could take the last bytes written with it.
    discardInput();
    connection_.reset();
}

void TcpClient::write(std::string_view bytes, std::chrono::milliseconds timeout)
{
    try {
        connection().send(bytes, timeout);
    } catch (const StreamError&) {
        connection_.reset();
        throw;
    }
}

std::string TcpClient::receive(std::chrono::milliseconds timeout)
{
    try {
        return connection().receive(timeout);
    } catch (const StreamError&) {
        connection_.reset();
        throw;
    }
}

TcpClient::Connection& TcpClient::connection()
{
    if (!connection_)
        throw StreamError("Not connected");
    return *connection_;
}

}  // namespace nolta::platform
