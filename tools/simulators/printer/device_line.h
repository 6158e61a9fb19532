#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <poll.h>

namespace sim {

/// Owns a file descriptor.
class Descriptor {
public:
    Descriptor() = default;
    /// Throws std::system_error, naming `call`, when `fd` is that call's failure.
    Descriptor(int fd, const char* call);
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor other) noexcept;
    ~Descriptor();

    int get() const { return fd_; }

private:
    int fd_ = -1;
};

/// The printer's end of its cable. Only `interrupt` and `waitUntilQuiet` are for other threads than its user.
///
/// The device code is written as plain sequences of reads and writes; the three exceptions below leave them.
class DeviceLine {
public:
    struct SwitchedOff {};
    struct HostGone {};
    /// The exchange cannot go on, and the printer waits for the next request.
    struct Abandoned {};

    using Timeout = std::optional<std::chrono::milliseconds>;

    virtual ~DeviceLine() = default;

    virtual void plugIn() = 0;
    virtual void unplug() = 0;
    virtual std::uint16_t tcpPort() const { return 0; }
    virtual std::string serialPort() const { return {}; }

    /// Makes every wait raise SwitchedOff, until `resume`.
    void interrupt();
    void resume();

    /// Returns once the line's user is waiting for a host that has left it nothing to do, or for the host to read.
    void waitUntilQuiet();

    void awaitHost();
    void hangUp();

    /// The next `count` bytes. When the host is quiet for `timeout`, what it has sent is dropped: Abandoned.
    std::string_view peek(std::size_t count, Timeout timeout = {});
    std::string read(std::size_t count, Timeout timeout = {});
    char readByte() { return read(1).front(); }
    bool hasInput() const;
    /// What a host that is gone or no longer listens cannot take is lost, as it is on a cable.
    void write(std::string_view bytes);
    void pause(std::chrono::milliseconds time);

protected:
    DeviceLine();

    /// Waits for a host and returns the non-blocking descriptor that leads to it.
    virtual int connect() = 0;
    virtual void disconnect() = 0;
    virtual long send(int fd, std::string_view bytes) = 0;
    /// A descriptor that becomes readable when another host wants the line, or -1.
    virtual int rival() const { return -1; }

    /// The events of `fd` that came, or 0 after the time-out.
    int wait(int fd, short events, Timeout timeout = {}, int rival = -1);

private:
    void receiveMore(Timeout timeout);
    void setAwaited(std::vector<pollfd> awaited);

    Descriptor interruption_;
    int host_ = -1;
    std::string input_;

    std::mutex mutex_;
    std::condition_variable awaitedChanged_;
    std::vector<pollfd> awaited_;  ///< Empty while the line's user is at work, or in a pause of its own.
};

/// On a free port of 127.0.0.1. A new connection takes the place of an idle one.
std::unique_ptr<DeviceLine> makeTcpLine();
/// A pseudo-terminal, reached through a symbolic link so that the port keeps its name when it is plugged in anew.
std::unique_ptr<DeviceLine> makeSerialLine();

}  // namespace sim
