#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "simulators/printer/device_line.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

void require(bool succeeded, const char* call)
{
    if (!succeeded)
        throw std::system_error(errno, std::generic_category(), call);
}

void enable(const Descriptor& socket, int level, int option)
{
    const int on = 1;
    require(::setsockopt(socket.get(), level, option, &on, sizeof on) == 0, "setsockopt");
}

class TcpLine final : public DeviceLine {
public:
    TcpLine()
    {
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        reservation_ = boundSocket();
        socklen_t size = sizeof address_;
        require(::getsockname(reservation_.get(), address(), &size) == 0, "getsockname");
    }

    void plugIn() override
    {
        listener_ = boundSocket();
        require(::listen(listener_.get(), SOMAXCONN) == 0, "listen");
    }

    void unplug() override
    {
        listener_ = {};
        connection_ = {};
    }

    std::uint16_t tcpPort() const override { return ntohs(address_.sin_port); }

private:
    int connect() override
    {
        wait(listener_.get(), POLLIN);
        connection_ = {::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK), "accept"};
        enable(connection_, IPPROTO_TCP, TCP_NODELAY);
        return connection_.get();
    }

    void disconnect() override { connection_ = {}; }
    long send(int fd, std::string_view bytes) override { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    int rival() const override { return listener_.get(); }
    sockaddr* address() { return reinterpret_cast<sockaddr*>(&address_); }

    Descriptor boundSocket()
    {
        Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
        enable(socket, SOL_SOCKET, SO_REUSEADDR);
        require(::bind(socket.get(), address(), sizeof address_) == 0, "bind");
        return socket;
    }

    sockaddr_in address_{};
    Descriptor reservation_;  // Never listens: it keeps other programs off the port while the printer is off.
    Descriptor listener_;
    Descriptor connection_;
};

class SerialLine final : public DeviceLine {
public:
    SerialLine()
    {
        std::string folder = fs::absolute(fs::temp_directory_path() / "rk3100-port-XXXXXX");
        require(::mkdtemp(folder.data()) != nullptr, "mkdtemp");
        folder_ = folder;
    }

    ~SerialLine() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void plugIn() override
    {
        Descriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK), "posix_openpt");
        std::array<char, 64> name{};
        require(::unlockpt(master.get()) == 0 && ::ptsname_r(master.get(), name.data(), name.size()) == 0, "ptsname");
        slave_ = openRaw(name.data());
        fs::create_symlink(name.data(), folder_ / "next");
        fs::rename(folder_ / "next", serialPort());
        master_ = std::move(master);  // Last, so that a host which notices the hang-up already finds the new port.
    }

    void unplug() override
    {
        std::error_code ignored;
        fs::remove(serialPort(), ignored);
        slave_ = {};
        master_ = {};
    }

    std::string serialPort() const override { return folder_ / "tty"; }

private:
    int connect() override { return master_.get(); }
    void disconnect() override { plugIn(); }
    long send(int fd, std::string_view bytes) override { return ::write(fd, bytes.data(), bytes.size()); }

    static Descriptor openRaw(const char* name)
    {
        Descriptor terminal(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC), "open");
        termios settings{};
        require(::tcgetattr(terminal.get(), &settings) == 0, "tcgetattr");
        ::cfmakeraw(&settings);
        require(::tcsetattr(terminal.get(), TCSANOW, &settings) == 0, "tcsetattr");
        return terminal;
    }

    fs::path folder_;
    Descriptor master_;
    Descriptor slave_;  // Held open, or the master would read errors whenever the host has the port closed.
};

}  // namespace

std::unique_ptr<DeviceLine> makeTcpLine()
{
    return std::make_unique<TcpLine>();
}

std::unique_ptr<DeviceLine> makeSerialLine()
{
    return std::make_unique<SerialLine>();
}

}  // namespace sim
