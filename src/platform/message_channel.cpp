#include "platform/message_channel.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <endian.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/descriptor.h"

namespace nolta::platform {
namespace {

namespace fs = std::filesystem;

using Frame = std::array<std::uint32_t, 2>;

[[noreturn]] void fail(int error, const fs::path& path)
{
    throw std::system_error(error, std::generic_category(), path);
}

sockaddr_un addressOf(const fs::path& path)
{
    sockaddr_un address{.sun_family = AF_UNIX};
    if (path.native().size() >= sizeof address.sun_path)
        fail(ENAMETOOLONG, path);
    path.native().copy(address.sun_path, path.native().size());
    return address;
}

Descriptor newSocket()
{
    return Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

Descriptor connectTo(const fs::path& path)
{
    const sockaddr_un address = addressOf(path);
    Descriptor socket = newSocket();
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Descriptor();
    return socket;
}

/// The user's runtime folder is theirs alone. /tmp serves only where there is none, and there anyone may take the name.
fs::path channelFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && fs::path(runtime).is_absolute())
        return fs::path(runtime) / "rk3100";
    const fs::path userRuntime = fmt::format("/run/user/{}", ::geteuid());
    std::error_code ignored;
    if (fs::is_directory(userRuntime, ignored))
        return userRuntime / "rk3100";
    return fmt::format("/tmp/rk3100-{}", ::geteuid());
}

/// Whoever may create the folder first could listen in, so one that is not the user's alone is refused.
Descriptor lockPrivateFolder(const fs::path& path)
{
    ::mkdir(path.c_str(), 0700);
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder || ::fstat(folder.get(), &status) != 0 || ::flock(folder.get(), LOCK_EX) != 0)
        fail(errno, path);
    if (status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0)
        fail(EACCES, path);
    return folder;
}

Descriptor listenAt(const fs::path& path)
{
    const Descriptor lock = lockPrivateFolder(path.parent_path());
    if (connectTo(path))
        fail(EADDRINUSE, path);
    ::unlink(path.c_str());  // Left by a program that crashed.

    const sockaddr_un address = addressOf(path);
    Descriptor socket = newSocket();
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(socket.get(), SOMAXCONN) != 0)
        fail(errno, path);
    return socket;
}

bool sendFrame(const Descriptor& socket, Message message)
{
    const Frame frame{htole32(message.wParam), htole32(message.lParam)};
    return ::send(socket.get(), frame.data(), sizeof frame, MSG_NOSIGNAL) == sizeof frame;
}

Message decodeFrame(std::string_view bytes)
{
    Frame frame;
    std::memcpy(frame.data(), bytes.data(), sizeof frame);
    return {le32toh(frame[0]), static_cast<std::int32_t>(le32toh(frame[1]))};
}

}  // namespace

class MessageChannel::Server {
public:
    Server(fs::path path, Handler handler) : path_(std::move(path)), handler_(std::move(handler)) {}

    ~Server()
    {
        ::eventfd_write(stop_.get(), 1);
        thread_.join();
        ::unlink(path_.c_str());
    }

    void post(WindowHandle window, Message message)
    {
        const std::lock_guard lock(mutex_);
        if (const auto peer = peers_.find(window); peer != peers_.end())
            sendFrame(peer->second.socket, message);
    }

private:
    struct Peer {
        Descriptor socket;
        std::string received;
    };

    void serve()
    {
        while (waitForTraffic()) {
            const std::lock_guard lock(mutex_);
            while (Descriptor socket{::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)})
                peers_[++lastWindow_].socket = std::move(socket);
            for (auto peer = peers_.begin(); peer != peers_.end();)
                peer = receive(peer->first, peer->second) ? std::next(peer) : peers_.erase(peer);
        }
    }

    /// False when the channel is to close.
    bool waitForTraffic() const
    {
        std::vector<pollfd> watched{{stop_.get(), POLLIN}, {listener_.get(), POLLIN}};
        for (const auto& [window, peer] : peers_)
            watched.push_back({peer.socket.get(), POLLIN});
        ::poll(watched.data(), watched.size(), -1);
        return watched.front().revents == 0;
    }

    /// False when the peer has gone.
    bool receive(WindowHandle window, Peer& peer) const
    {
        std::array<char, 512> buffer;
        const ssize_t count = ::recv(peer.socket.get(), buffer.data(), buffer.size(), 0);
        if (count <= 0)
            return count < 0 && (errno == EAGAIN || errno == EINTR);
        for (peer.received.append(buffer.data(), count); peer.received.size() >= sizeof(Frame);) {
            handler_(window, decodeFrame(peer.received));
            peer.received.erase(0, sizeof(Frame));
        }
        return true;
    }

    const fs::path path_;
    const Handler handler_;
    const Descriptor listener_ = listenAt(path_);
    const Descriptor stop_{::eventfd(0, EFD_CLOEXEC)};
    std::recursive_mutex mutex_;  ///< A handler may post.
    std::map<WindowHandle, Peer> peers_;
    WindowHandle lastWindow_ = kNoWindow;
    std::thread thread_{&Server::serve, this};
};

MessageChannel::MessageChannel(std::string_view name, Handler handler)
    : server_(std::make_unique<Server>(socketPath(name), std::move(handler)))
{}

MessageChannel::~MessageChannel() = default;

void MessageChannel::post(WindowHandle window, Message message)
{
    server_->post(window, message);
}

fs::path MessageChannel::socketPath(std::string_view name)
{
    std::string safeName;
    for (const unsigned char c : name) {
        const bool isPlain = (c < 0x80 && std::isalnum(c)) || c == '-' || c == '_';
        safeName += isPlain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    return channelFolder() / (safeName + ".sock");
}

bool sendMessage(std::string_view channelName, Message message)
{
    const Descriptor socket = connectTo(MessageChannel::socketPath(channelName));
    return socket && sendFrame(socket, message);
}

}  // namespace nolta::platform
