/*
 * Serves HTTPS on a loopback port with blocking sockets: one thread accepts, and each connection
 * has a thread of its own that runs the handshake and then answers requests in turn. Threads are
 * stopped by shutting down the socket they are blocked on and then joining them. One bound socket
 * holds the port number for the server's whole life, while the listening socket comes and goes
 * with setListening().
 */
#include "simulators/tls/https_server.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "simulators/tls/openssl_support.h"

namespace sim {
namespace {

int checked(int result, const char* call)
{
    if (result < 0)
        throw std::system_error(errno, std::generic_category(), call);
    return result;
}

std::shared_ptr<SSL_CTX> makeContext(const Credential& credential)
{
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    // The context takes its own references to the certificate and key, so the temporaries may be
    // freed at once.
    requireSsl(context && SSL_CTX_use_certificate(context.get(), certificateFromPem(credential.certificatePem).get()) &&
                   SSL_CTX_use_PrivateKey(context.get(), keyFromPem(credential.privateKeyPem).get()),
               "set up TLS");
    // Ending the input is how the server wakes a connection, which must still be able to say goodbye.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    return context;
}

/// A write to a client that has left must fail, not end the process.
void blockBrokenPipeSignal()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    // The mask applies to the calling thread and those it starts later. With the signal blocked,
    // the write reports an error instead.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

std::string receiveSome(SSL& tls)
{
    std::array<char, 16384> buffer;
    std::size_t size = 0;
    // Empty means the end, whether the client closed, the input was shut down or the read failed.
    // readHttpRequest relies on this.
    return SSL_read_ex(&tls, buffer.data(), buffer.size(), &size) ? std::string(buffer.data(), size) : std::string();
}

/// The last `slowBytes` each come after a pause.
void transmit(SSL& tls, std::string_view text, std::size_t slowBytes)
{
    // With a head of 80 bytes and a trickled body of 10, the 80 go out at once and the 10 take two
    // seconds.
    SSL_write(&tls, text.data(), static_cast<int>(text.size() - slowBytes));
    for (const char byte : text.substr(text.size() - slowBytes)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (SSL_write(&tls, &byte, 1) <= 0)
            return;  // The client has gone.
    }
}

// Discards what still arrives. It also returns when the connection's destructor shuts down the
// input, so a stalled reply cannot block closing.
void waitUntilClientLeaves(SSL& tls)
{
    while (!receiveSome(tls).empty()) {
    }
}

}  // namespace

class HttpsServer::Socket {
public:
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { ::close(descriptor_); }

    /// The port is shared, so that one socket can hold it while another comes and goes as the listener.
    static std::unique_ptr<Socket> boundToLoopback(std::uint16_t port)
    {
        auto socket = std::make_unique<Socket>(checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket"));
        // Must be set before bind, and on both sockets that share the port. The reserving one
        // never listens, so it receives no connections.
        socket->enable(SOL_SOCKET, SO_REUSEPORT);
        // Otherwise small writes could be held back and merged, which would spoil the trickle.
        socket->enable(IPPROTO_TCP, TCP_NODELAY);

        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        checked(::bind(socket->descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address), "bind");
        return socket;
    }

    std::uint16_t port() const
    {
        // Port 0 lets the system choose, so the actual number has to be read back.
        sockaddr_in address{};
        socklen_t size = sizeof address;
        checked(::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size), "getsockname");
        return ntohs(address.sin_port);
    }

    int descriptor() const { return descriptor_; }

private:
    void enable(int level, int option) const
    {
        const int on = 1;
        checked(::setsockopt(descriptor_, level, option, &on, sizeof on), "setsockopt");
    }

    int descriptor_;
};

struct HttpsServer::Connection {
    Connection(int descriptor, const HttpsServer& server)
        : socket(descriptor), thread([this, &server] {
              // Shutting down the socket tells the client at once, although the descriptor stays
              // open until this object is destroyed. The flag comes last, so whoever sees it set
              // can join almost without waiting.
              server.serve(socket);
              ::shutdown(socket.descriptor(), SHUT_RDWR);
              finished = true;
          })
    {}

    // Ending only the input wakes a blocked read, while replies and the TLS farewell can still be
    // written. The join waits for a running handler, so a handler that got here would wait for
    // itself.
    ~Connection()
    {
        ::shutdown(socket.descriptor(), SHUT_RD);
        thread.join();
    }

    Socket socket;
    std::atomic<bool> finished = false;
    // Declared last, so that the socket and the flag exist before the thread uses them.
    std::thread thread;
};

HttpsServer::HttpsServer(const Credential& credential, Handler handler)
    : handler_(std::move(handler)),
      context_(makeContext(credential)),
      reservation_(Socket::boundToLoopback(0)),
      port_(reservation_->port())
{
    setListening(true);
}

HttpsServer::~HttpsServer()
{
    setListening(false);
}

std::string HttpsServer::url(std::string_view path) const
{
    return fmt::format("https://127.0.0.1:{}{}", port_, path);
}

void HttpsServer::setListening(bool listening)
{
    // Asking for the present state again does nothing.
    if (listening && !listener_) {
        listener_ = Socket::boundToLoopback(port_);
        checked(::listen(listener_->descriptor(), SOMAXCONN), "listen");
        acceptor_ = std::thread(&HttpsServer::acceptConnections, this);
    } else if (!listening && listener_) {
        ::shutdown(listener_->descriptor(), SHUT_RDWR);
        // The thread must be gone before the listener it reads is destroyed, and before the
        // connections are closed, or it could add another afterwards.
        acceptor_.join();
        listener_.reset();
        closeConnections();
    }
}

void HttpsServer::closeConnections()
{
    // Held while the connections' threads are joined, so a newly accepted client waits until the
    // old ones are gone.
    const std::scoped_lock lock(connectionsMutex_);
    connections_.clear();
}

void HttpsServer::acceptConnections()
{
    blockBrokenPipeSignal();  // The connections' threads inherit this.
    for (;;) {
        const int descriptor = ::accept4(listener_->descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor >= 0) {
            ++accepted_;
            const std::scoped_lock lock(connectionsMutex_);
            // Finished connections are only cleared away when the next one arrives or all are
            // closed.
            connections_.remove_if([](const auto& connection) { return connection->finished.load(); });
            connections_.push_back(std::make_unique<Connection>(descriptor, *this));
        } else if (errno != EINTR && errno != ECONNABORTED) {
            // Shutting down the listener makes accept fail, which ends the thread here.
            return;
        }
    }
}

void HttpsServer::serve(const Socket& socket) const
{
    const Owned<SSL, SSL_free> tls(SSL_new(context_.get()));
    // A client that rejects the certificate fails the handshake and never reaches the handler.
    if (!tls || SSL_set_fd(tls.get(), socket.descriptor()) != 1 || SSL_accept(tls.get()) != 1)
        return;

    // The connection is kept for further requests until the client ends it or the input is shut
    // down.
    while (auto request = readHttpRequest([&] { return receiveSome(*tls); })) {
        request->tlsVersion = SSL_get_version(tls.get());
        // Connections run side by side, so the handler may be called on several threads at once.
        const HttpReply reply = handler_(*request);
        if (reply.delivery == HttpReply::Delivery::Stall)
            waitUntilClientLeaves(*tls);
        if (reply.delivery == HttpReply::Delivery::Stall || reply.delivery == HttpReply::Delivery::HangUp)
            break;
        transmit(*tls, formatHttpReply(reply, *request),
                 reply.delivery == HttpReply::Delivery::Trickle ? reply.body.size() : 0);
    }
    // Sends the closing alert without waiting for the client's own.
    SSL_shutdown(tls.get());
}

}  // namespace sim
