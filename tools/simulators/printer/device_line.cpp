#include "simulators/printer/device_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {

Descriptor::Descriptor(int fd, const char* call) : fd_(fd)
{
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), call);
}

Descriptor& Descriptor::operator=(Descriptor other) noexcept
{
    std::swap(fd_, other.fd_);
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

DeviceLine::DeviceLine() : interruption_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd") {}

void DeviceLine::interrupt()
{
    ::eventfd_write(interruption_.get(), 1);
}

void DeviceLine::resume()
{
    eventfd_t interruptions = 0;
    ::eventfd_read(interruption_.get(), &interruptions);
}

void DeviceLine::waitUntilQuiet()
{
    // The user may have been woken and not have run yet, so the descriptors themselves are asked. A user that waits to
    // write waits for the host to read, whatever the descriptors say of a line that is all but full.
    std::unique_lock lock(mutex_);
    awaitedChanged_.wait(lock, [this] {
        const bool waitsToWrite =
            std::ranges::any_of(awaited_, [](const pollfd& awaited) { return (awaited.events & POLLOUT) != 0; });
        return !awaited_.empty() && (waitsToWrite || ::poll(awaited_.data(), awaited_.size(), 0) == 0);
    });
}

void DeviceLine::setAwaited(std::vector<pollfd> awaited)
{
    const std::lock_guard lock(mutex_);
    awaited_ = std::move(awaited);
    awaitedChanged_.notify_all();
}

void DeviceLine::awaitHost()
{
    input_.clear();
    host_ = connect();
}

void DeviceLine::hangUp()
{
    host_ = -1;
    disconnect();
}

std::string_view DeviceLine::peek(std::size_t count, Timeout timeout)
{
    while (input_.size() < count)
        receiveMore(timeout);
    return std::string_view(input_).substr(0, count);
}

std::string DeviceLine::read(std::size_t count, Timeout timeout)
{
    std::string bytes(peek(count, timeout));
    input_.erase(0, count);
    return bytes;
}

bool DeviceLine::hasInput() const
{
    return !input_.empty();
}

void DeviceLine::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const long sent = send(host_, bytes);
        if (sent >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        else if (errno != EAGAIN || wait(host_, POLLOUT | POLLIN) != POLLOUT)
            return;
    }
}

void DeviceLine::pause(std::chrono::milliseconds time)
{
    wait(-1, 0, time);
}

int DeviceLine::wait(int fd, short events, Timeout timeout, int rival)
{
    std::array<pollfd, 3> watched{{{interruption_.get(), POLLIN, 0}, {fd, events, 0}, {rival, POLLIN, 0}}};
    if (fd >= 0)
        setAwaited({watched.begin(), watched.end()});
    while (::poll(watched.data(), watched.size(), timeout ? static_cast<int>(timeout->count()) : -1) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
    }
    setAwaited({});
    if (watched[0].revents != 0)
        throw SwitchedOff{};
    if (watched[1].revents == 0 && watched[2].revents != 0)
        throw HostGone{};
    return watched[1].revents;
}

void DeviceLine::receiveMore(Timeout timeout)
{
    if (wait(host_, POLLIN, timeout, rival()) == 0) {
        input_.clear();
        throw Abandoned{};
    }
    std::array<char, 4096> buffer;
    const auto received = ::read(host_, buffer.data(), buffer.size());
    if (received > 0)
        input_.append(buffer.data(), static_cast<std::size_t>(received));
    else if (received == 0 || errno != EAGAIN)
        throw HostGone{};
}

}  // namespace sim
