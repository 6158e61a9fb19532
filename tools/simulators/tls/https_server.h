#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <openssl/types.h>

#include "simulators/tls/certificate_authority.h"
#include "simulators/tls/http_message.h"

namespace sim {

/// A small HTTPS server on a free loopback port. Unlike a real one it can hang up, stall, and vanish from its port.
class HttpsServer {
public:
    /// Runs on the thread of the request's connection.
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    HttpsServer(const Credential& credential, Handler handler);
    ~HttpsServer();

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path = "/") const;

    /// While false, connections are refused and the open ones are closed. The port stays reserved.
    /// Like closeConnections(), not to be called from the handler.
    void setListening(bool listening);
    /// Closes the open connections in good order, as a server does with idle ones.
    void closeConnections();
    int acceptedConnections() const { return accepted_; }

private:
    class Socket;
    struct Connection;

    void acceptConnections();
    void serve(const Socket& socket) const;

    Handler handler_;
    std::shared_ptr<SSL_CTX> context_;
    std::unique_ptr<Socket> reservation_;
    std::uint16_t port_;

    std::unique_ptr<Socket> listener_;
    std::thread acceptor_;
    std::atomic<int> accepted_ = 0;

    std::mutex connectionsMutex_;
    std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace sim
