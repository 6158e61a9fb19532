#include "platform/tcp_server.h"

#include <array>
#include <cerrno>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace nolta::platform {
namespace {

constexpr timeval kSendTimeout{.tv_sec = 5, .tv_usec = 0};
constexpr std::size_t kReceiveBlockSize = 64 * 1024;

union Address {
    sockaddr_in6 v6;
    sockaddr_in v4;
    sockaddr any;
};

[[noreturn]] void throwErrno()
{
    throw std::system_error(errno, std::generic_category());
}

template <typename Value>
void setOption(const Descriptor& socket, int level, int name, const Value& value)
{
    ::setsockopt(socket.get(), level, name, &value, sizeof value);
}

Address anyAddress(int family, std::uint16_t port)
{
    Address address{};
    address.any.sa_family = static_cast<sa_family_t>(family);
    (family == AF_INET6 ? address.v6.sin6_port : address.v4.sin_port) = htons(port);
    return address;
}

Descriptor listenOnAllInterfaces(std::uint16_t port)
{
    constexpr int kType = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC;
    Descriptor socket(::socket(AF_INET6, kType, 0));
    const Address address = anyAddress(socket ? AF_INET6 : AF_INET, port);
    if (socket)
        setOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, 0);
    else
        socket = Descriptor(::socket(AF_INET, kType, 0));
    if (!socket)
        throwErrno();

    setOption(socket, SOL_SOCKET, SO_REUSEADDR, 1);
    if (::bind(socket.get(), &address.any, sizeof address) != 0 || ::listen(socket.get(), SOMAXCONN) != 0)
        throwErrno();
    return socket;
}

std::string addressText(const Address& address)
{
    constexpr int kMappedPrefixSize = 12;
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.any.sa_family == AF_INET)
        ::inet_ntop(AF_INET, &address.v4.sin_addr, text.data(), text.size());
    else if (IN6_IS_ADDR_V4MAPPED(&address.v6.sin6_addr))
        ::inet_ntop(AF_INET, &address.v6.sin6_addr.s6_addr[kMappedPrefixSize], text.data(), text.size());
    else
        ::inet_ntop(AF_INET6, &address.v6.sin6_addr, text.data(), text.size());
    return text.data();
}

}  // namespace

std::string TcpPeer::receive()
{
    if (ended_)
        return {};
    std::string bytes(kReceiveBlockSize, '\0');
    const ssize_t count = ::recv(socket_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
        ended_ = true;
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return bytes;
}

bool TcpPeer::hasHungUp() const
{
    pollfd watched{socket_.get(), POLLRDHUP, 0};
    return ended_ || (::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0);
}

std::size_t TcpPeer::unreadBytes() const
{
    int count = 0;
    return !ended_ && ::ioctl(socket_.get(), FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool TcpPeer::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            return false;
    }
    return true;
}

void TcpPeer::disconnect()
{
    // Closing over unread bytes resets the connection, which can cost the peer our last words.
    receive();
    ::shutdown(socket_.get(), SHUT_RDWR);
    ended_ = true;
}

TcpServer::TcpServer(std::uint16_t port) : socket_(listenOnAllInterfaces(port)) {}

std::uint16_t TcpServer::port() const
{
    Address address{};
    socklen_t size = sizeof address;
    ::getsockname(socket_.get(), &address.any, &size);
    return ntohs(address.any.sa_family == AF_INET6 ? address.v6.sin6_port : address.v4.sin_port);
}

std::unique_ptr<TcpPeer> TcpServer::accept()
{
    Address address{};
    socklen_t size = sizeof address;
    Descriptor socket(::accept4(socket_.get(), &address.any, &size, SOCK_CLOEXEC));
    if (!socket) {
        if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED)
            return nullptr;
        throwErrno();
    }
    setOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(socket, SOL_SOCKET, SO_SNDTIMEO, kSendTimeout);
    return std::make_unique<TcpPeer>(std::move(socket), addressText(address));
}

void TcpServer::wait(const TcpPeer* peer, std::chrono::milliseconds timeout) const
{
    const int peerSocket = peer && !peer->hasEnded() ? peer->socket_.get() : -1;
    std::array<pollfd, 2> watched{{{socket_.get(), POLLIN, 0}, {peerSocket, POLLIN, 0}}};
    ::poll(watched.data(), watched.size(), static_cast<int>(timeout.count()));
}

}  // namespace nolta::platform
