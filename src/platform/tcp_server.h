#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/descriptor.h"

namespace nolta::platform {

/// One accepted connection. One thread may send while another receives.
class TcpPeer {
public:
    TcpPeer(Descriptor socket, std::string address) : socket_(std::move(socket)), address_(std::move(address)) {}

    /// The peer's IP address; an IPv4 peer is always shown in dotted form.
    const std::string& address() const { return address_; }

    /// Some of the bytes that have arrived; empty when there are none. Never waits.
    std::string receive();

    /// Whether `receive` has met the end of what the peer sends. The peer may still be reading.
    bool hasEnded() const { return ended_; }

    /// Whether the peer has stopped sending, or is gone, also while bytes that it sent before wait unread.
    bool hasHungUp() const;

    /// How many bytes have arrived and wait for `receive`.
    std::size_t unreadBytes() const;

    /// False when the peer is gone, or has taken no bytes for some seconds.
    bool send(std::string_view bytes);

    /// Ends the connection after what was sent, and drops what was not yet received.
    void disconnect();

private:
    friend class TcpServer;

    const Descriptor socket_;
    const std::string address_;
    std::atomic<bool> ended_ = false;
};

/// Listens on all interfaces, over IPv4 and, where the system has it, IPv6. Made for one thread that polls.
class TcpServer {
public:
    /// Port 0 takes a free one. Throws `std::system_error`, with `std::errc::address_in_use` for a taken port.
    explicit TcpServer(std::uint16_t port);

    std::uint16_t port() const;

    /// The next waiting connection, or null. Never waits. Throws `std::system_error`.
    std::unique_ptr<TcpPeer> accept();

    /// Waits for a new connection, for bytes from the peer (which may be null), or for the time-out.
    void wait(const TcpPeer* peer, std::chrono::milliseconds timeout) const;

private:
    Descriptor socket_;
};

}  // namespace nolta::platform
